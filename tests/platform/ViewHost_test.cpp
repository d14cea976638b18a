/*
 * Tests how ViewHost routes SDL input. Pointer events go to every listener whose rectangle holds
 * the point, and a press stays with the listeners it began on until release. Controls swallow
 * presses on them, post-frame callbacks run once each, and keys reach only the focused node.
 * Listeners are registered after beginBuild, as each frame rebuilds them, so a test builds before
 * it sends pointer events.
 */
#include "platform/ViewHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FocusNode.h"
#include "support/SdlEvents.h"

namespace platform {
namespace {

using terravox_test::keyEvent;
using terravox_test::mouseDown;
using terravox_test::mouseMotion;
using terravox_test::mouseUp;

// Two listeners: the whole window's view and a button over its top-left corner, rebuilt every frame.
class Window : public ::testing::Test {
 protected:
  // beginBuild drops the previous frame's listeners. Adding the view before the button gives the
  // order in which both receive a shared event: view first.
  void build() {
    host.beginBuild();
    host.addPointerListener({&view, Rect{0, 0, 800, 600}, [this](const PointerEvent& e) { record("view", e); }});
    host.addPointerListener({&button, Rect{0, 0, 100, 50}, [this](const PointerEvent& e) { record("button", e); }});
  }

  void record(const char* who, const PointerEvent& event) {
    // Indexes by the kind's numeric value, so this table must follow the order of PointerEvent's
    // kinds.
    const char* kinds[] = {"down", "move", "up", "hover", "cancel", "scroll"};
    seen.push_back(std::string(who) + " " + kinds[static_cast<int>(event.kind)]);
  }

  ViewHost host{0, 800, 600};
  int view = 0;
  int button = 0;
  std::vector<std::string> seen;
};

TEST_F(Window, APressedPointerKeepsReachingTheListenersOfItsPress) {
  build();
  host.handleEvent(mouseDown(SDL_BUTTON_LEFT, 10, 10));
  // Rebuilding between the press and the move checks that the capture outlives the listeners being
  // registered again.
  build();
  // 300,300 lies outside the button, yet the button still gets this move and the release, because
  // the press began on it.
  host.handleEvent(mouseMotion(300, 300));
  host.handleEvent(mouseUp(SDL_BUTTON_LEFT, 300, 300));
  host.handleEvent(mouseDown(SDL_BUTTON_LEFT, 300, 300));
  // The reverse case: a press on the view alone keeps the button from getting events, even over
  // it, until release.
  host.handleEvent(mouseMotion(10, 10));
  host.handleEvent(mouseUp(SDL_BUTTON_LEFT, 10, 10));
  // With nothing pressed, a move over the corner reaches both listeners as hovers.
  host.handleEvent(mouseMotion(11, 10));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"view down", "button down", "view move", "button move", "view up", "button up",
                                      "view down", "view move", "view up", "view hover", "button hover"}));
}

TEST_F(Window, APressOnAControlIsTheControlsAloneUntilItsRelease) {
  struct Case {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    std::vector<std::string> seen;
  };
  // The control's rectangle ends before x 100, so a press at 100 falls to the view.
  const std::vector<Case> cases = {
      {"on the control, released there", 50, 20, 50, 20, {}},
      {"on the control, released over the view", 50, 20, 300, 300, {}},
      {"on the control's right edge, which is the view's", 100, 20, 100, 20, {"view down", "view up"}},
      {"over the view, released on the control", 300, 300, 50, 20, {"view down", "view move", "view up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    host.beginBuild();
    host.addPointerListener({&view, Rect{0, 0, 800, 600}, [this](const PointerEvent& e) { record("view", e); }});
    // addControl takes no callback. A press inside its rectangle reaches no listener under it, and
    // the move and release of that press stay swallowed too.
    host.addControl(Rect{0, 0, 100, 50});
    host.handleEvent(mouseDown(SDL_BUTTON_LEFT, c.pressX, c.pressY));
    // A move comes first only when the release is elsewhere, so the release happens where the
    // pointer already is.
    if (c.releaseX != c.pressX || c.releaseY != c.pressY) host.handleEvent(mouseMotion(c.releaseX, c.releaseY));
    host.handleEvent(mouseUp(SDL_BUTTON_LEFT, c.releaseX, c.releaseY));
    EXPECT_EQ(seen, c.seen);
  }
  // Hovers over a control still reach the view, and a build without the control lets its presses through.
  seen.clear();
  // This happens with the last case's build, which still holds the control.
  host.handleEvent(mouseMotion(50, 20));
  host.beginBuild();
  host.addPointerListener({&view, Rect{0, 0, 800, 600}, [this](const PointerEvent& e) { record("view", e); }});
  host.handleEvent(mouseDown(SDL_BUTTON_LEFT, 50, 20));
  EXPECT_EQ(seen, (std::vector<std::string>{"view hover", "view down"}));
}

TEST_F(Window, PostFrameCallbacksRunOnceAfterTheirFrame) {
  std::vector<std::string> runs;
  host.addPostFrameCallback([&] {
    runs.push_back("first");
    host.addPostFrameCallback([&] { runs.push_back("added"); });
  });
  host.addPostFrameCallback([&] { throw std::runtime_error("failed"); });
  host.addPostFrameCallback([&] { runs.push_back("after the failure"); });
  // The throwing callback ends this run early. "after the failure" stays queued, and the callback
  // added during the run has not run yet.
  EXPECT_THROW(host.runPostFrameCallbacks(), std::runtime_error);
  EXPECT_EQ(runs, std::vector<std::string>{"first"});
  host.runPostFrameCallbacks();
  // The next run goes on with the queued callback, then the one "first" added. The one that threw
  // is not called again.
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "after the failure", "added"}));
  host.runPostFrameCallbacks();
  // A third run finds nothing queued.
  EXPECT_EQ(runs.size(), 3u);
}

TEST_F(Window, KeysGoToTheFocusedNodeOnly) {
  std::vector<std::string> keys;
  FocusNode first([&](const KeyEvent&) { keys.push_back("first"); });
  // Before any requestFocus nothing has focus, so this key reaches no node.
  host.handleEvent(keyEvent(true, SDLK_a));
  {
    FocusNode second([&](const KeyEvent&) { keys.push_back("second"); });
    host.focusScope().requestFocus(first);
    host.handleEvent(keyEvent(true, SDLK_a));
    host.focusScope().requestFocus(second);
    EXPECT_FALSE(first.hasFocus());
    host.handleEvent(keyEvent(true, SDLK_a));
  }
  // The focused node went: nothing holds the focus.
  EXPECT_EQ(host.focusScope().focusedNode(), nullptr);
  host.handleEvent(keyEvent(true, SDLK_a));
  EXPECT_EQ(keys, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace platform
