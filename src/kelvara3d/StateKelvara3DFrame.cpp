// The frame loop (`animate`) and the render step (`render`) of the game page.
#include <chrono>
#include <cmath>
#include <numbers>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Config.h"
#include "terravox/DrawAhead.h"
#include "terravox/Light.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Musics.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/Updateables.h"
#include "terravox/Weather.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;
using platform::formatDouble;
using terravox::Space;

void StateKelvara3D::setUpFrameSteps() {
  frameSteps = {
      {"Actor.update", [](StateKelvara3D&, double delta) { terravox::Actor::update(delta); }},
      // Speech and chatter bubbles on about one frame in ten.
      {"Mob.update",
       [](StateKelvara3D&, double) {
         if (terravox::Math::random() < 0.1) terravox::Mob::update();
       }},
      {"Updateables.update",
       [](StateKelvara3D& state, double delta) { terravox::Updateables::update(delta, state.clock->elapsedTime); }},
      {"render", [](StateKelvara3D& state, double) { state.render(); }},
      {"Sound.update", [](StateKelvara3D&, double) { terravox::Sound::update(); }},
      // The music is chosen on about one frame in ten, from a random number of its own.
      {"Musics.update",
       [](StateKelvara3D&, double) {
         if (terravox::Math::random() < 0.1) terravox::Musics::update();
       }},
      {"Time.update", [](StateKelvara3D&, double delta) { terravox::Time::update(delta); }},
      {"Weather.update", [](StateKelvara3D&, double delta) { terravox::Weather::update(delta); }},
      {"Room.update", [](StateKelvara3D&, double) { terravox::Room::update(); }},
      {"boat rocking",
       [](StateKelvara3D& state, double) {
         if (!state.sailing || !state.boat2) return;
         const double t = state.clock->getElapsedTime();
         const double t2 = state.clock->getElapsedTime();
         Space::objPitch(*state.boat2, 0.5 * std::sin(std::fmod(t, std::numbers::pi)));
         Space::objRoll(*state.boat2, 0.4 * std::sin(std::fmod(t2, std::numbers::pi)));
       }},
      {"riding sway",
       [](StateKelvara3D& state, double) {
         if (!(state.riding || state.ridingHorse2) || !state.moved) return;
         const double t = state.clock->getElapsedTime();
         terravox::Camera::setPitch(0.35 * std::sin(std::fmod(5 * t, std::numbers::pi)));
       }},
  };
  renderUpdates = {
      {"Space.update", [](StateKelvara3D&, double) { Space::update(); }},
      {"Light.update", [](StateKelvara3D&, double) { terravox::Light::update(); }},
      {"BaseObject.update", [](StateKelvara3D&, double) { terravox::BaseObject::update(); }},
      {"Texture.update", [](StateKelvara3D&, double) { terravox::Texture::update(); }},
      // After the frame's drawing and its hiding by distance: a little of what the next steps will draw.
      {"DrawAhead.update",
       [](StateKelvara3D& state, double) {
         if (state.drawFrames && state.renderer)
           terravox::DrawAhead::update(*state.renderer, state.scene, state.camera);
       }},
  };
}

void StateKelvara3D::scheduleFrame(int64_t milliseconds) {
  platform::EventLoop& loop = platform::EventLoop::current();
  // One loop per page: a new start replaces a frame still pending from the previous one.
  if (frameLoop_ == &loop && frameTimer_ != 0) loop.cancelTimer(frameTimer_);
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  frameLoop_ = &loop;
  frameTimer_ = loop.startTimer(std::chrono::milliseconds(milliseconds), [weak] {
    if (auto self = weak.lock()) {
      self->frameTimer_ = 0;
      self->animate();
    }
  });
}

void StateKelvara3D::cancelFrame() {
  if (frameLoop_ != nullptr && frameTimer_ != 0 && platform::EventLoop::currentOrNull() == frameLoop_) {
    frameLoop_->cancelTimer(frameTimer_);
  }
  frameTimer_ = 0;
}

void StateKelvara3D::animate() {
  if (terravox::System::appstate != platform::AppLifecycleState::resumed) {
    scheduleFrame(idleMilliseconds);
    return;
  }
  if (!mounted || disposed || !loaded) return;
  // The draw-ahead's budget follows the frames' own time from here, never the wait between frames.
  terravox::DrawAhead::frameStarted();
  frameCount += 1;
  frameCount10 += 1;
  double delta = 0;
  guarded("frame start", [&] {
    delta = clock->getDelta();
    frameStartX = camera->position.x;
    frameStartY = camera->position.y;
    frameStartZ = camera->position.z;
    if (showMap && mapMarkerUpdate) mapMarkerUpdate();
  });
  // Each step on its own: one that fails is printed and the others still run.
  for (const FrameStep& step : frameSteps) guarded(step.name, [&] { step.run(*this, delta); });
  scheduleFrame(frameMilliseconds);
}

void StateKelvara3D::renderScene() {
  if (!renderer || !scene || !camera) return;
  if (!drawFrames) {
    // What drawing would have done to the matrices, so placement, triggers and picking still see the world.
    if (scene->autoUpdate) scene->updateMatrixWorld();
    if (camera->parent() == nullptr) camera->updateMatrixWorld();
    return;
  }
  renderer->render(scene, camera);
  glRender->gl()->flush();
  glRender->updateTexture(platform::Value(renderTextureId))
      .onComplete([](const platform::Future<platform::Value>& done) {
        if (done.hasError()) {
          try {
            done.get();
          } catch (const std::exception& error) {
            Console::print(std::string("updateTexture failed: ") + error.what());
          }
        }
      });
}

void StateKelvara3D::render() {
  renderScene();
  if (world) world->frameDrawn();
  const double renderDelta = clock->getDelta();
  if (renderDelta > 0.2) {
    Console::print("delta too long" + formatDouble(renderDelta) + " " +
                   (camera->far ? camera->far->toString() : std::string("null")));
  }
  afterRender(renderDelta);
}

double StateKelvara3D::motionStep(double renderDelta) {
  // Every reading of the clock adds to its elapsed time, so the difference spans the whole frame, however the
  // frame's readings split it.
  const double elapsed = clock->elapsedTime;
  const bool sameClock = motionClock_.lock() == clock;
  const double step = sameClock && elapsed >= motionElapsed_ ? elapsed - motionElapsed_ : renderDelta;
  motionClock_ = clock;
  motionElapsed_ = elapsed;
  return step;
}

void StateKelvara3D::afterRender(double renderDelta) {
  // The joystick moves by the time since its previous step, so that the walking speed is per second of real time
  // and does not depend on how long the drawing took.
  const double motionDelta = motionStep(renderDelta);
  if (joystick) joystick->update(motionDelta);
  for (const FrameStep& step : renderUpdates) step.run(*this, renderDelta);
  // Nothing below runs on a frame in which the player did not move over the ground.
  if (camera->position.x == frameStartX && camera->position.z == frameStartZ) return;

  const double wall = Space::distanceWall(frameStartX, frameStartY, frameStartZ);
  const int64_t now = terravox::System::currentMilliseconds();
  if (wall >= 0 && wall < 1) wallHitTime = now;
  if (wall >= 0 && wall < 0.4) {
    Console::print("wall intersect");
    camera->position.x = frameStartX;
    camera->position.z = frameStartZ;
  }
  const double base = riding ? 25 : defaultspeed;
  terravox::You::speed = now - wallHitTime >= 2000 ? base : base / 2;

  const auto position = terravox::You::getWorldPos();
  terravox::Config::showPoolsObjects(position.x, position.y);

  if (sailing && boat2) {
    if (camera->position.y >= 0.2) {
      Console::print("exit boat");
      sailing = false;
      Console::print("move forward" + formatDouble(terravox::You::getMoveDir()));
      boat2->position.y = 0.1;
      terravox::Camera::cameraoffset = 0.35;
      Space::objMoveAngleSurface(camera, terravox::You::getMoveDir(), 0.35);
      terravox::BaseObject::reenableDistanceTrigger(boat2);
    } else {
      terravox::Camera::cameraoffset = 0.15;
      Space::worldToLocalSurfaceObj(boat2, position.x, position.y, 0);
      Space::objTurnLerp(boat2, terravox::Camera::turn, 0.5);
      Space::objForward(boat2, 0.15);
      if (camera->position.y < 0.2) {
        camera->position.y = 0.35;
        boat2->position.y = 0.2;
      }
    }
  }

  if (riding && horse) {
    if (camera->position.y > 0.2 && !terravox::You::indoors()) {
      terravox::Camera::cameraoffset = ridingCameraOffset;
      Space::worldToLocalSurfaceObj(horse, position.x, position.y, 0);
      Space::objTurnLerp(horse, terravox::Camera::turn, 0.5);
    } else {
      Console::print("exit horse");
      riding = false;
      if (horseridingclop) horseridingclop->stop();
      terravox::Camera::cameraoffset = 0.35;
      terravox::Sound::play("sounds/horse.mp3", 0.5);
      if (horse->parent() == scene.get()) {
        scene->remove(horse);
        horse->visible = false;
      }
      terravox::BaseObject::reenableDistanceTrigger(horse);
    }
  }

  terravox::You::update();
}

}  // namespace kelvara3d
