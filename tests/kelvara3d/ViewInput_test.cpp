// The game view's five handlers, reached the way a window's events reach them: SDL events into the shell, the
// input adapter round the whole view, then the page's handlers.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "PageWorld.h"
#include "platform/Console.h"
#include "platform/ui/Page.h"
#include "platform/ui/UiShell.h"
#include "platform/ui/Widgets.h"
#include "support/RecordingGlPlatform.h"
#include "support/UiDriver.h"
#include "terravox/BaseObject.h"
#include "terravox/TouchTrigger.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace kelvara3d {
namespace {

// The game page's state with one control over the view, as the heads-up display draws them.
class StateWithButton : public StateKelvara3D {
 public:
  // Draws one auto-sized window at (100, 10) holding a "Settings" button, so the click test has a
  // control lying over the view.
  void _build(platform::ui::UiShell&) override {
    ImGui::SetNextWindowPos(ImVec2(100, 10));
    ImGui::Begin("##controls", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    platform::ui::Widgets::button("Settings");
    ImGui::End();
  }
};

// Builds by handing the shell to the shared state, so the fixture and the navigator's page work on
// the same StateKelvara3D.
class TestPage : public platform::ui::Page {
 public:
  explicit TestPage(std::shared_ptr<StateKelvara3D> state) : state(std::move(state)) {}
  void build(platform::ui::UiShell& shell) override { state->build(shell); }
  std::shared_ptr<StateKelvara3D> state;
};

class ViewInputTest : public ::testing::Test {
 protected:
  // The view size and camera are set before the page is pushed. One round of frames then gives the
  // global key a current state, which is the input adapter that the view handlers attach to. The
  // adapter exists only after the page has been built, so the handlers cannot be added any
  // earlier.
  ViewInputTest() {
    page.state->width = 400;
    page.state->height = 300;
    terravox::Camera::init(page.state->camera, 400, 300);
    driver.shell.navigator().push(std::make_shared<TestPage>(page.state));
    driver.frames();
    adapter = StateKelvara3D::_globalKey().currentState();
    page.state->addViewHandlers(*adapter);
  }

  // Presses at (x, y), holds for `milliseconds` of the game's clock, releases.
  void tap(int x, int y, int64_t milliseconds) {
    driver.send(terravox_test::mouseMotion(x, y));
    driver.send(terravox_test::mouseDown(SDL_BUTTON_LEFT, x, y));
    // The hold is measured on the game's clock through page.world, not on wall time, so each press
    // lasts exactly the given number of milliseconds.
    page.world.advance(milliseconds);
    driver.send(terravox_test::mouseUp(SDL_BUTTON_LEFT, x, y));
  }

  // A box in the middle of the view whose touch trigger counts its taps in `taps`.
  void addTappableBox() {
    auto box = std::make_shared<terravox::engine::Mesh>(std::make_shared<terravox::engine::BoxGeometry>(1, 1, 1),
                                                        std::make_shared<terravox::engine::MeshBasicMaterial>());
    // Placed so that a tap at the middle of the view, (200, 150), meets the box, as every tap case
    // here relies on.
    box->position.set(0, 0.35, -3);
    page.state->scene->add(box);
    // World matrices are brought up to date now, because the tap test's ray meets the box by its
    // world position.
    page.state->scene->updateMatrixWorld();
    terravox::BaseObject::setTouchTrigger(*box);
    terravox::BaseObject::getTouchTrigger(*box)->addEventListener("trigger",
                                                                   [this](terravox::engine::Event&) { ++taps; });
  }

  std::shared_ptr<terravox_test::RecordingGlPlatform> glPlatform = terravox_test::RecordingGlPlatform::install({});
  kelvara3d_test::PageWorld page{std::make_shared<StateWithButton>()};
  terravox_test::UiDriver driver{400, 300};
  terravox::addons::DomLikeListenableState* adapter = nullptr;
  int taps = 0;
};

TEST_F(ViewInputTest, APressOfATenthOfASecondOrLessIsNoTapAndClosesThePopUp) {
  addTappableBox();
  struct Case {
    int64_t press;
    int taps;
    double popupX;
  };
  // 100 ms is the boundary. A press of exactly 100 ms is no tap and puts popupX back to -1, while
  // 101 ms taps the box once and leaves popupX at the 30 set before it. In both cases
  // touchDownTime ends at -1.
  for (const Case& c : {Case{100, 0, -1}, Case{101, 1, 30}}) {
    SCOPED_TRACE(c.press);
    taps = 0;
    page.state->popupX = 30;
    tap(200, 150, c.press);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(page.state->popupX, c.popupX);
    EXPECT_EQ(page.state->touchDownTime, -1);
  }
}

TEST_F(ViewInputTest, APressLastsAsLongAsItsEventsTimesSayWhenItsDownAndUpArriveInOneFrame) {
  addTappableBox();
  // The window system's times of the press and the release, as the view host hands them on.
  const auto pointer = [](platform::PointerEventKind kind, uint32_t time) {
    platform::PointerEvent event;
    event.kind = kind;
    event.buttons = kind == platform::PointerEventKind::Down ? platform::kPrimaryButton : 0;
    event.positionX = 200;
    event.positionY = 150;
    event.timeStamp = time;
    return event;
  };
  // Near the wrap of the window system's 32-bit clock, so a press that spans it counts too.
  const uint32_t pressedAt = 0xFFFFFFFFu - 60;
  for (const uint32_t press : {50u, 150u, 250u}) {
    for (const bool oneFrame : {false, true}) {
      SCOPED_TRACE(std::to_string(press) + (oneFrame ? " ms, both in one frame" : " ms, in separate frames"));
      taps = 0;
      platform::ViewHost& host = driver.shell.viewHost();
      // Frames 300 ms apart, as at 3 frames a second: the down and up are read in the frames after them.
      if (oneFrame) page.world.advance(300);
      host.dispatch(pointer(platform::PointerEventKind::Down, pressedAt));
      if (!oneFrame) page.world.advance(300);
      host.dispatch(pointer(platform::PointerEventKind::Up, pressedAt + press));
      // Only the events' times decide the outcome: 50 ms is under the 100 ms threshold, while 150
      // and 250 ms are over it, however the frames fall.
      EXPECT_EQ(taps, press > 100 ? 1 : 0);
      EXPECT_EQ(page.state->touchDownTime, -1);
    }
  }
}

// At release, the first console line reports the ray count and the fps. At 9 fps, a tap at x 50
// lies inside the 200-pixel joystick square and casts 1 ray, while x 250 lies outside and casts
// 40. At 10 fps, x 250 casts only 1 ray.
TEST_F(ViewInputTest, ASlowMachineCastsFortyRaysOutsideTheJoysticksSquareAndOneInsideIt) {
  page.state->joystick = std::make_shared<terravox::VirtualJoystick>();
  page.state->joystick->joysticksize = 200;
  struct Case {
    int fps;
    int x;
    const char* line;
  };
  for (const Case& c :
       {Case{9, 50, "numpoints1 fps9"}, Case{9, 250, "numpoints40 fps9"}, Case{10, 250, "numpoints1 fps10"}}) {
    SCOPED_TRACE(c.line);
    page.state->fps = c.fps;
    platform::Console::Capture console;
    tap(c.x, 50, 200);
    EXPECT_EQ(console.lines().at(0), c.line);
  }
}

TEST_F(ViewInputTest, ADragTurnsOrTiltsTheViewByTheClocksDeltaUnlessTheStickIsHeld) {
  struct Case {
    const char* name;
    int toX, toY;
    bool stickHeld;
    double turn, pitch;
  };
  // 20 ms between press and move: a turn of 30000 x 0.02 x dx / 400 degrees, a tilt of 30000 x 0.02 x dy / 300.
  const Case cases[] = {
      {"ten pixels left turns left", 190, 150, false, -15, 0},
      {"ten pixels right, a little down, turns right", 210, 151, false, 15, 0},
      {"three pixels up tilts up", 200, 147, false, 0, 6},
      {"a tilt past 25 degrees is refused", 200, 137, false, 0, 0},
      {"the stick held turns nothing", 190, 150, true, 0, 0},
  };
  // Worked numbers: dx -10 gives 30000 x 0.02 x -10 / 400 = -15 degrees; dy -3 gives 600 x 3 / 300
  // = 6; dy -13 would give 26, over 25, so the pitch stays 0; the one-pixel drop in the second
  // case tilts nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.state->joystick = std::make_shared<terravox::VirtualJoystick>();
    page.state->joystick->stickheld = c.stickHeld;
    terravox::Camera::setTurn(0);
    terravox::Camera::setPitch(0);
    driver.send(terravox_test::mouseMotion(200, 150));
    driver.send(terravox_test::mouseDown(SDL_BUTTON_LEFT, 200, 150));
    // getDelta is called right after the press so the next delta covers only the 20 ms advance;
    // oldTime is saved to see whether the move takes a delta of its own.
    page.state->clock->getDelta();
    const int64_t before = page.state->clock->oldTime;
    page.world.advance(20);
    driver.send(terravox_test::mouseMotion(c.toX, c.toY));
    EXPECT_NEAR(terravox::Camera::turn, c.turn, 1e-9);
    EXPECT_NEAR(terravox::Camera::pitch, c.pitch, 1e-9);
    // A held stick leaves the clock alone, so the frame's next delta is not shortened.
    EXPECT_EQ(page.state->clock->oldTime == before, c.stickHeld);
    driver.send(terravox_test::mouseUp(SDL_BUTTON_LEFT, c.toX, c.toY));
  }
}

// No press that starts on a control reaches the tap test, even when it is released over the view.
// Only the press beside the button logs "numpoints40 fps0": fps is still 0, below 10, and with no
// joystick set the test casts 40 rays.
TEST_F(ViewInputTest, AClickOnAControlNeverReachesTheViewsTapTest) {
  driver.frames();
  const auto button = driver.find("Settings");
  ASSERT_TRUE(button);
  const int onX = static_cast<int>(button->box.left + button->box.width / 2);
  const int onY = static_cast<int>(button->box.top + button->box.height / 2);
  struct Case {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    bool tapTested;
  };
  for (const Case& c : {Case{"on the control", onX, onY, onX, onY, false},
                        Case{"pressed on the control, released on the view", onX, onY, 200, 200, false},
                        Case{"beside the control", 200, 200, 200, 200, true}}) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture console;
    driver.send(terravox_test::mouseMotion(c.pressX, c.pressY));
    // A frame after each step lets the UI handle the hover before the press and the press before
    // the release, as a window's frames would.
    driver.frames();
    driver.send(terravox_test::mouseDown(SDL_BUTTON_LEFT, c.pressX, c.pressY));
    driver.frames();
    page.world.advance(200);
    driver.send(terravox_test::mouseMotion(c.releaseX, c.releaseY));
    driver.send(terravox_test::mouseUp(SDL_BUTTON_LEFT, c.releaseX, c.releaseY));
    driver.frames();
    EXPECT_EQ(!console.lines().empty() && console.lines().front() == "numpoints40 fps0", c.tapTested) << console.text();
  }
}

TEST_F(ViewInputTest, KeysReachTheJoysticksKeyboardThroughTheViewsFocus) {
  page.state->joystick = std::make_shared<terravox::VirtualJoystick>();
  driver.send(terravox_test::keyEvent(true, SDLK_UP));
  EXPECT_TRUE(page.state->joystick->keyboard.pressed("up"));
  driver.send(terravox_test::keyEvent(false, SDLK_UP));
  EXPECT_FALSE(page.state->joystick->keyboard.pressed("up"));
}

// The fixture has already added the handlers once. A second add must not duplicate them,
// close(false) must detach all five, and a later add registers each once again, with
// viewHandlerCount back at 5.
TEST_F(ViewInputTest, TheFiveHandlersAreRegisteredOncePerPageAndCloseRemovesThem) {
  const char* names[] = {"keyup", "keydown", "pointerdown", "pointerup", "pointermove"};
  page.state->addViewHandlers(*adapter);
  for (const char* name : names) EXPECT_EQ(adapter->listenerCount(name), 1u) << name;

  page.state->close(false);
  for (const char* name : names) EXPECT_EQ(adapter->listenerCount(name), 0u) << name;
  page.state->addViewHandlers(*adapter);
  EXPECT_EQ(page.state->viewHandlerCount(), 5u);
  for (const char* name : names) EXPECT_EQ(adapter->listenerCount(name), 1u) << name;
}

}  // namespace
}  // namespace kelvara3d
