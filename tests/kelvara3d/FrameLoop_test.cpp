// The game page's frame loop and render step on a small world without GL: timing, idling, the order of the
// frame's steps, failing steps, what a move over the ground does (wall, speed, boat, horse), and the frames'
// reading ahead forgotten with the page.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PageWorld.h"
#include "platform/Console.h"
#include "support/RecordingGl.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DrawAhead.h"
#include "terravox/ObjectExtra.h"
#include "terravox/System.h"
#include "terravox/VirtualJoystick.h"
#include "terravox/You.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderer.h"

namespace kelvara3d {
namespace {

using kelvara3d_test::PageWorld;

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { page.state->loaded = true; }

  // Replaces what the first step of each frame does with `move`, which the frame's start position precedes.
  void moveEachFrame(std::function<void(terravox::engine::Object3D& camera)> move) {
    page.state->frameSteps.front().run = [move](StateKelvara3D& state, double) { move(*state.camera); };
  }

  PageWorld page;
};

TEST_F(FrameLoopTest, FramesComeFortyMillisecondsAfterTheWorkAndStopOnceTheWorldIsClosed) {
  page.state->animate();
  EXPECT_EQ(page.state->frameCount, 1);
  page.world.advance(39);
  EXPECT_EQ(page.state->frameCount, 1);
  page.world.advance(1);
  EXPECT_EQ(page.state->frameCount, 2);
  EXPECT_EQ(page.state->frameCount10, 2);

  page.state->loaded = false;
  page.world.advance(40);
  EXPECT_EQ(page.state->frameCount, 2);
  EXPECT_EQ(page.world.loop.activeTimerCount(), 0u);
}

TEST_F(FrameLoopTest, WhileNotResumedTheLoopReArmsEverySecondWithoutCountingOrDrawing) {
  terravox::System::appstate = platform::AppLifecycleState::inactive;
  page.state->animate();
  // One re-arm at each whole second: the tenth is due at 10 s, the frame after resuming at 11 s.
  page.world.advance(10'500);
  EXPECT_EQ(page.state->frameCount, 0);
  EXPECT_EQ(page.world.loop.activeTimerCount(), 1u);
  terravox::System::appstate = platform::AppLifecycleState::resumed;
  page.world.advance(499);
  EXPECT_EQ(page.state->frameCount, 0);
  page.world.advance(1);
  EXPECT_EQ(page.state->frameCount, 1);
}

TEST_F(FrameLoopTest, TheStepsRunInTheFrameOrderAndAFailingStepIsPrintedWhileTheFrameAndLoopGoOn) {
  std::vector<std::string> seen;
  for (auto* steps : {&page.state->frameSteps, &page.state->renderUpdates}) {
    for (auto& step : *steps) {
      auto original = step.run;
      const std::string name = step.name;
      step.run = [&seen, name, original](StateKelvara3D& state, double delta) {
        seen.push_back(name);
        if (name == "Mob.update") throw std::runtime_error("no bubbles");
        original(state, delta);
      };
    }
  }
  platform::Console::Capture console;
  page.state->animate();
  EXPECT_EQ(seen, (std::vector<std::string>{"Actor.update", "Mob.update", "Updateables.update", "render",
                                            "Space.update", "Light.update", "BaseObject.update", "Texture.update",
                                            "DrawAhead.update", "Sound.update", "Musics.update", "Time.update",
                                            "Weather.update", "Room.update", "boat rocking", "riding sway"}));
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"Mob.update failed: no bubbles"}));
  page.world.advance(40);
  EXPECT_EQ(page.state->frameCount, 2);
}

TEST_F(FrameLoopTest, AFrameThatOnlyChangesTheHeightSkipsTheStepsOfAMoveOverTheGround) {
  terravox::You::speed = 3;
  moveEachFrame([](terravox::engine::Object3D& camera) { camera.position.y += 0.1; });
  page.state->animate();
  EXPECT_EQ(terravox::You::speed, 3);
  moveEachFrame([](terravox::engine::Object3D& camera) { camera.position.x += 0.1; });
  page.world.advance(40);
  EXPECT_EQ(terravox::You::speed, 12);
}

TEST_F(FrameLoopTest, AWallCloserThanTheStepLimitUndoesTheMoveAndAnyWallWithinOneIsAContact) {
  struct Case {
    double distance;
    bool undone;
    bool contact;
  };
  for (const Case& c : {Case{0.39, true, true}, Case{0.4, false, true}, Case{1.0, false, false}}) {
    SCOPED_TRACE(c.distance);
    PageWorld world;
    world.state->loaded = true;
    world.addWall(0.1 + c.distance);
    world.state->frameSteps.front().run = [](StateKelvara3D& state, double) { state.camera->position.x = 0.1; };
    platform::Console::Capture console;
    world.state->animate();
    EXPECT_EQ(world.state->camera->position.x, c.undone ? 0.0 : 0.1);
    EXPECT_EQ(world.state->wallHitTime, c.contact ? world.world.now() : -1);
    EXPECT_EQ(console.text().find("wall intersect") != std::string::npos, c.undone);
  }
}

TEST_F(FrameLoopTest, SpeedIsHalvedForTwoSecondsAfterAWallContactAndIs25Riding) {
  struct Case {
    std::optional<int64_t> sinceContact;
    bool riding;
    double speed;
  };
  for (const Case& c : {Case{1999, false, 6}, Case{2000, false, 12}, Case{std::nullopt, true, 25}}) {
    SCOPED_TRACE(c.speed);
    PageWorld world;
    world.state->loaded = true;
    world.state->riding = c.riding;
    if (c.sinceContact) world.state->wallHitTime = world.world.now() - *c.sinceContact;
    world.state->frameSteps.front().run = [](StateKelvara3D& state, double) { state.camera->position.x += 0.1; };
    world.state->animate();
    EXPECT_EQ(terravox::You::speed, c.speed);
  }
}

TEST_F(FrameLoopTest, TheKeyboardWalksBySecondsOfRealTimeWhateverTheDrawingTakesCappedAtAFrameOfFiftyMilliseconds) {
  struct Case {
    int64_t frameMilliseconds;
    int64_t renderMilliseconds;
    double stepPerFrame;
  };
  // Speed 12 at factor 0.5 is 6 units a second; a frame longer than 50 ms moves as one of 50 ms.
  for (const Case& c : {Case{40, 1, 0.24}, Case{40, 30, 0.24}, Case{80, 1, 0.3}, Case{80, 70, 0.3}}) {
    SCOPED_TRACE(testing::Message() << c.frameMilliseconds << " ms frames drawn in " << c.renderMilliseconds);
    PageWorld world;
    world.state->loaded = true;
    // The game's clock stands still except where the frames move it: the drawing's share inside the frame, the
    // rest before the next frame starts.
    auto milliseconds = std::make_shared<int64_t>(world.world.now());
    terravox::System::setMillisecondsSource([milliseconds] { return *milliseconds; });
    // The game's clock follows the world's loop again when the case ends, however it ends.
    struct LoopClockAgain {
      terravox_test::GameWorld& world;
      ~LoopClockAgain() {
        terravox::System::setMillisecondsSource([&loopWorld = world] { return loopWorld.now(); });
      }
    } loopClockAgain{world.world};
    for (auto& step : world.state->frameSteps) {
      if (step.name != "Updateables.update") continue;
      step.run = [milliseconds, c](StateKelvara3D&, double) { *milliseconds += c.renderMilliseconds; };
    }
    world.state->joystick = std::make_shared<terravox::VirtualJoystick>();
    world.state->joystick->keyboard.onKeyChange(platform::LogicalKey{SDLK_UP}, "keydown");
    terravox::You::speed = 12;
    terravox::You::speedfactor = 0.5;

    platform::Console::Capture console;
    std::vector<double> steps;
    const auto& eye = world.state->camera->position;
    for (int frame = 0; frame < 6; ++frame) {
      const double x = eye.x;
      const double z = eye.z;
      world.state->animate();
      steps.push_back(std::hypot(eye.x - x, eye.z - z));
      *milliseconds += c.frameMilliseconds - c.renderMilliseconds;
    }
    // The first frame has no previous step to measure from and moves by its drawing time.
    EXPECT_NEAR(steps[0], std::min(c.renderMilliseconds, int64_t{50}) * 0.006, 1e-9);
    for (size_t frame = 1; frame < steps.size(); ++frame) EXPECT_NEAR(steps[frame], c.stepPerFrame, 1e-9) << frame;
    EXPECT_EQ(console.text().find("capped frametime") != std::string::npos, c.frameMilliseconds > 50);
  }
}

TEST_F(FrameLoopTest, ACameraHeightOfExactlyPointTwoEndsSailing) {
  auto boat = std::make_shared<terravox::engine::Group>();
  page.state->scene->add(boat);
  terravox::BaseObject::setDistanceTrigger(boat, {.dist = platform::Value(1.0)});
  terravox::BaseObject::disableDistanceTrigger(*boat);
  page.state->boat2 = boat;
  page.state->sailing = true;
  terravox::Camera::cameraoffset = 0.15;
  moveEachFrame([](terravox::engine::Object3D& camera) { camera.position.set(0.1, 0.2, 0); });
  page.state->animate();

  EXPECT_FALSE(page.state->sailing);
  EXPECT_EQ(terravox::Camera::cameraoffset, 0.35);
  EXPECT_EQ(boat->position.y, 0.1);
  const auto& triggers = terravox::BaseObject::triggerList();
  EXPECT_NE(std::find(triggers.begin(), triggers.end(), boat), triggers.end());
}

TEST_F(FrameLoopTest, ACameraHeightOfExactlyPointTwoEndsRidingAndAboveItTheHorseFollows) {
  for (const double height : {0.2, 0.21}) {
    SCOPED_TRACE(height);
    PageWorld world;
    world.state->loaded = true;
    auto horse = std::make_shared<terravox::engine::Group>();
    world.state->scene->add(horse);
    world.state->horse = horse;
    world.state->riding = true;
    world.state->frameSteps.front().run = [height](StateKelvara3D& state, double) {
      state.camera->position.set(0.1, height, 0);
    };
    world.state->animate();
    const bool dismounted = height == 0.2;
    EXPECT_EQ(world.state->riding, !dismounted);
    EXPECT_EQ(terravox::Camera::cameraoffset, dismounted ? 0.35 : 0.55);
    EXPECT_EQ(horse->parent() == nullptr, dismounted);
    EXPECT_EQ(horse->visible, !dismounted);
  }
}

// The frames' reading ahead on a page world drawn with a recording gl object, on a clock of the test's own.
class DrawAheadOfThePage : public ::testing::Test {
 protected:
  DrawAheadOfThePage() {
    terravox::DrawAhead::reset();
    terravox::DrawAhead::clock = [this] { return now; };
  }
  ~DrawAheadOfThePage() override {
    terravox::DrawAhead::reset();
    terravox::DrawAhead::clock = savedClock;
  }

  // A page world with a renderer and a box 20 units north, shown within 10: the player reaches it within the
  // draw-ahead's margin, so its views have something to ready.
  static std::unique_ptr<PageWorld> world(terravox_test::RecordingGl& gl) {
    auto made = std::make_unique<PageWorld>();
    made->state->renderer =
        std::make_unique<terravox::engine::WebGLRenderer>(gl, platform::ValueMap{{"width", 160.0}, {"height", 100.0}});
    auto box = std::make_shared<terravox::engine::Mesh>(std::make_shared<terravox::engine::BoxGeometry>(1, 1, 1),
                                                        std::make_shared<terravox::engine::MeshBasicMaterial>());
    box->position.set(0, 1, -20);
    terravox::ObjectExtra::setNumber(*box, terravox::ObjectExtra::cameraDist, 10);
    terravox::Space::readdObjFromHide(box);
    made->state->scene->add(box);
    terravox::Space::updateHiding();
    return made;
  }

  // A frame as the page's loop runs it: marked, its own time passes, it draws, then the draw-ahead runs.
  void frame(PageWorld& page, double ownMilliseconds) {
    terravox::DrawAhead::frameStarted();
    now += ownMilliseconds;
    page.state->renderer->render(page.state->scene, page.state->camera);
    terravox::DrawAhead::update(*page.state->renderer, page.state->scene, page.state->camera);
  }

  const std::function<double()> savedClock = terravox::DrawAhead::clock;
  double now = 1000;
  terravox_test::RecordingGl gl;
};

// The draw-ahead's views hold the world's objects, and its frame times are the page's pace. A page disposed
// without a close (its window shut while the world ran) leaves neither behind: the next page's first frame readies
// nothing, and its passes get a share of its own frames' times only.
TEST_F(DrawAheadOfThePage, DisposingThePageForgetsTheViewsAndTheFrameTimes) {
  {
    const auto page = world(gl);
    frame(*page, 200);
    frame(*page, 200);
    ASSERT_TRUE(terravox::DrawAhead::lastPass().has_value()) << "the page's frames read nothing ahead";
    ASSERT_FALSE(terravox::DrawAhead::views().empty());
    page->state->dispose();
    EXPECT_TRUE(terravox::DrawAhead::views().empty());
  }
  const auto next = world(gl);
  frame(*next, 200);
  EXPECT_FALSE(terravox::DrawAhead::lastPass().has_value()) << "the next page's first frame read ahead";
  frame(*next, 10);
  const std::optional<terravox::DrawAhead::Pass> pass = terravox::DrawAhead::lastPass();
  ASSERT_TRUE(pass.has_value());
  EXPECT_DOUBLE_EQ(pass->budgetMilliseconds, terravox::DrawAhead::minimumShare);
}

}  // namespace
}  // namespace kelvara3d
