// The UI shell without a window, fed SDL event records as a window's events arrive.
#include "platform/ui/UiShell.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/ui/Page.h"
#include "platform/ui/Widgets.h"
#include "support/SdlEvents.h"
#include "support/UiDriver.h"

namespace platform::ui {
namespace {

using terravox_test::UiDriver;

// A page that draws one button and runs `onClick` when it is clicked; counts its pops.
class ButtonPage : public Page {
 public:
  // A fixed position keeps the button's box the same on every run, so tests can compare boxes and
  // bounds.
  void build(UiShell&) override {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    // The label and the tooltip both name this button to UiDriver::find.
    if (Widgets::button("Go", {}, "Go on")) ++clicks;
    if (clicks > 0 && onClick) {
      // Moving the handler out empties onClick. It then runs in the first build after a click, and
      // not in every later build while clicks stays above zero.
      auto action = std::move(onClick);
      action();
    }
    ImGui::End();
  }
  void popped() override { ++pops; }

  int clicks = 0;
  int pops = 0;
  std::function<void()> onClick;
};

class UiShellTest : public ::testing::Test {
 protected:
  UiShellTest() {
    // Pushing the root and running frames lays the button out before any test looks it up.
    driver.shell.navigator().push(root);
    driver.frames();
  }

  // A virtual clock moves only through loop.advance, which lets the toast test pass exact amounts
  // of time.
  EventLoop loop{EventLoop::ClockKind::Virtual};
  UiDriver driver{400, 300};
  std::shared_ptr<ButtonPage> root = std::make_shared<ButtonPage>();
};

TEST_F(UiShellTest, APressAndReleaseBetweenTwoFramesStillClicks) {
  const auto box = driver.find("Go")->box;
  const int x = static_cast<int>(box.left + box.width / 2);
  const int y = static_cast<int>(box.top + box.height / 2);
  // The pointer is moved onto the button, with a frame drawn, before the press is sent.
  driver.send(terravox_test::mouseMotion(x, y));
  driver.frames();
  driver.send(terravox_test::mouseDown(SDL_BUTTON_LEFT, x, y));
  // Press and release both arrive before the next frame, and they must still count as one click.
  driver.send(terravox_test::mouseUp(SDL_BUTTON_LEFT, x, y));
  driver.frames(2);
  EXPECT_EQ(root->clicks, 1);
}

TEST_F(UiShellTest, WidgetsAreFoundByLabelOrTooltipWithTheirBoxes) {
  const auto byLabel = driver.find("Go");
  const auto byTooltip = driver.find("Go on");
  ASSERT_TRUE(byLabel.has_value());
  ASSERT_TRUE(byTooltip.has_value());
  EXPECT_EQ(byLabel->box, byTooltip->box);
  EXPECT_EQ(byLabel->kind, "button");
  // At least 10 from the left, since the page window is placed at 10,10.
  EXPECT_GE(byLabel->box.left, 10);
  EXPECT_GT(byLabel->box.width, 0);
}

TEST_F(UiShellTest, APageThatPopsItselfFromItsBuildIsPoppedAfterTheFrameAndTheRootStays) {
  auto covering = std::make_shared<ButtonPage>();
  // The pop runs inside covering's build, in the middle of a frame.
  covering->onClick = [this] { driver.shell.navigator().pop(); };
  driver.shell.navigator().push(covering);
  driver.frames();
  driver.click("Go");
  // popped() ran once, and the root is on top again.
  EXPECT_EQ(covering->pops, 1);
  EXPECT_EQ(driver.shell.navigator().top(), root.get());
  // With only the root left, pop throws logic_error instead of emptying the navigator.
  EXPECT_THROW(driver.shell.navigator().pop(), std::logic_error);
}

TEST_F(UiShellTest, WindowEventsBecomeLifecycleStatesReportedOnceEach) {
  struct Recorder : LifecycleObserver {
    void didChangeAppLifecycleState(AppLifecycleState state) override { states.push_back(state); }
    std::vector<AppLifecycleState> states;
  } recorder;
  driver.shell.addLifecycleObserver(recorder);
  // The focus loss is sent twice, yet only one inactive is reported: five events give four states,
  // because a state is reported only when it changes.
  for (const uint8_t event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                              SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    driver.send(terravox_test::windowEvent(event));
  }
  EXPECT_EQ(recorder.states, (std::vector<AppLifecycleState>{AppLifecycleState::inactive, AppLifecycleState::hidden,
                                                             AppLifecycleState::inactive, AppLifecycleState::resumed}));
}

TEST_F(UiShellTest, ToastsShowForTheirTimeOldestFirst) {
  // "first" is shown with a time of 1, "second" with the default.
  driver.shell.toasts().show("first", 1);
  driver.shell.toasts().show("second");
  EXPECT_EQ(driver.shell.toasts().texts(), (std::vector<std::string>{"first", "second"}));
  loop.advance(std::chrono::seconds(1));
  // After one second only "first" has gone, so the default is longer than that. By two seconds
  // more, "second" has gone too.
  EXPECT_EQ(driver.shell.toasts().texts(), (std::vector<std::string>{"second"}));
  driver.frames();
  loop.advance(std::chrono::seconds(2));
  EXPECT_TRUE(driver.shell.toasts().texts().empty());
}

}  // namespace
}  // namespace platform::ui
