// The handlers of the heads-up display's controls that no other part of the game owns (Nod, Dismount,
// Resurrection, Settings, the map), and the frame loop's map marker step.
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "platform/ui/UiShell.h"
#include "terravox/Camera.h"
#include "terravox/CustomTrigger.h"
#include "terravox/Maps.h"
#include "terravox/Math.h"
#include "terravox/Musics.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Persistence.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/objects/Flares.h"

namespace kelvara3d {

using platform::Console;
using terravox::Space;

// Each hook wraps a terravox call so callers need not know the library. Sound and saving start
// without being awaited, and their completions only log failures.
void StateKelvara3D::connectServices() {
  playSoundHook = [](const std::string& path, double volume) {
    // The empty completion discards the played sound's result, so a sound is fire-and-forget.
    terravox::Sound::play(path, volume).onComplete([](const platform::Future<std::optional<double>>&) {});
  };
  audioHooks.soundMuted = [] { return terravox::Sound::mute; };
  audioHooks.musicMuted = [] { return terravox::Musics::mute; };
  audioHooks.apply = [] { applyMuteSettings(); };
  persistenceSetHook = [](const std::string& key, const platform::Value& value) {
    // The key is captured by copy so the failure message can still name it after the caller's
    // string is gone.
    terravox::Persistence::set(key, value).onComplete([key](const platform::Future<void>& done) {
      if (done.hasError()) Console::print("saving " + key + " failed");
    });
  };
  persistenceResetHook = [] { return terravox::Persistence::reset(); };
  // The hook is a member, so the page outlives every call of it.
  restartHook = [this] {
    // A failed restart is only printed; the hook's caller never hears of it.
    restartGame().onComplete([](const platform::Future<void>& done) {
      if (done.hasError()) Console::print("restart failed");
    });
  };
}

void StateKelvara3D::nod() {
  const auto position = terravox::You::getWorldPos();
  const double height = terravox::Camera::cameraoffset;
  // Down a little and back, twice.
  Space::worldToLocalSurfaceObjLerp(camera, position.x, position.y + 0.01, height - 0.01, 0.15);
  // The last argument steps by 0.15, the length of each move, so the four moves run one after
  // another and the whole nod lasts 0.6.
  Space::worldToLocalSurfaceObjLerp(camera, position.x, position.y, height, 0.15, 0.15);
  Space::worldToLocalSurfaceObjLerp(camera, position.x, position.y + 0.01, height - 0.01, 0.15, 0.3);
  Space::worldToLocalSurfaceObjLerp(camera, position.x, position.y, height, 0.15, 0.45);
  // The nod reaches the knight only when he carries a custom trigger; otherwise it is just the
  // camera's movement.
  if (jobknight) {
    const platform::Value* held = jobknight->extra.find(terravox::ObjectExtra::customTrigger);
    if (auto trigger = held != nullptr ? held->asObject<terravox::CustomTrigger>() : nullptr) {
      trigger->trigger("nodtrigger", true);
    }
  }
}

void StateKelvara3D::dismount() {
  const auto position = terravox::You::getWorldPos();
  // The camera moves to a point 0.52 ahead along the current heading, at the on-foot height 0.35.
  const auto ahead = terravox::Math::vectorMoveFoward(position.x, position.y, terravox::Camera::turn, 0.52);
  Space::worldToLocalSurfaceObjLerp(camera, ahead.x, ahead.y, 0.35, 1, 1);
  setState([this] {
    riding = false;
    terravox::You::speed = defaultspeed;
  });
  if (horseridingclop) horseridingclop->stop();
  // The delayed step holds only a weak pointer, so it does nothing if the page is gone within the
  // second.
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  terravox::PlainDelays::start(1000, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // After 1000 ms the camera offset matches the 0.35 height the camera was moved to.
    terravox::Camera::cameraoffset = 0.35;
    if (self->playSoundHook) self->playSoundHook("sounds/horse.mp3", 0.5);
  });
}

void StateKelvara3D::resurrection() {
  const auto position = terravox::You::getWorldPos();
  // Prayer works only within distance 1 of the chapel: standing 0.6 and 0.8 away gives exactly 1,
  // and nothing happens.
  if (std::hypot(position.x - chapelX, position.y - chapelY) >= 1) return;
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  // The halo is filled in when its pictures have loaded; the prayer's timing does not wait for it.
  auto halo = std::make_shared<std::shared_ptr<terravox::engine::Group>>();
  terravox::Flares().createFlares().onComplete(
      [weak, halo](const platform::Future<std::shared_ptr<terravox::engine::Group>>& made) {
        auto self = weak.lock();
        if (!self || !self->scene) return;
        try {
          *halo = made.get();
        } catch (const std::exception& error) {
          Console::print(std::string("the prayer's halo failed: ") + error.what());
          return;
        }
        // The halo starts at height 5 and a tenth of its size, then sinks to 0.2.
        Space::worldToLocalSurfaceObj(*halo, chapelX, chapelY, 5);
        (*halo)->scale.set(0.1, 0.1, 0.1);
        self->scene->add(*halo);
        Space::worldToLocalSurfaceObjLerp(*halo, chapelX, chapelY, 0.2, 8);
      });
  toast("You pray to the almighty...");
  // After 5000 ms the player can move again, holds fists, and is back at health 1.
  terravox::PlainDelays::start(5000, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->playSoundHook) self->playSoundHook("sounds/god.mp3", 1);
    self->toast("You feel your life force return to you...");
    self->setState([&] {
      terravox::You::immobile = false;
      self->weaponIcon = "icons/fist.png";
      self->showResurrection = false;
    });
    self->setHealth(1);
  });
  // This step keeps only the halo, not the page, so it runs even after the page has gone.
  terravox::PlainDelays::start(15000, [halo] {
    if (*halo) (*halo)->visible = false;
  });
}

// Focus stays suspended while settings are open.
platform::Future<void> StateKelvara3D::settingsHandler() {
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  setState([this] { setFocusSuspended(true); });
  auto closed = settings();
  try {
    // A failure is caught and printed so that focus is still given back, provided the page still
    // exists.
    co_await closed;
  } catch (const std::exception& error) {
    Console::print(std::string("Settings failed: ") + error.what());
  }
  if (auto self = weak.lock()) self->setState([&] { self->setFocusSuspended(false); });
}

void StateKelvara3D::toggleMap() {
  setState([this] { showMap = !showMap; });
}

void StateKelvara3D::updateMapMarker() {
  const auto position = terravox::You::getWorldPos();
  const auto hit = terravox::Maps::getMapFromWorldcoords(position.x, position.y);
  // With no map under the player, the marker keeps its last place.
  if (!hit) return;
  setState([&] {
    // The marker is a fraction of the map image: image x 256 on a map 512 wide gives 0.5.
    mapMarkerX = hit->imagepos[0] / hit->map->width;
    mapMarkerY = hit->imagepos[1] / hit->map->height;
    mapfile = hit->map->filename;
    mapwidth = hit->map->width;
    mapheight = hit->map->height;
  });
}

void StateKelvara3D::setFocusSuspended(bool suspended) {
  // With no adapter on the key, nothing is suspended.
  if (auto* adapter = _globalKey().currentState()) adapter->suspendFocus = suspended;
}

}  // namespace kelvara3d
