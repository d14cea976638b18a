/*
 * Tests the DOM-like event adapter. SDL events fed through a ViewHost come out as named events
 * that carry a shared WebPointerEvent record, a raw PointerEvent or a LogicalKey. Most tests build
 * the adapter over the box at (10, 20), 400 x 300, in an 800 x 600 window, so client coordinates
 * are page coordinates minus (10, 20). Other tests cover the listener registry (duplicates,
 * additions during an emission, removal under a name with no list, throwing listeners), the
 * record's text and unset values, the keyboard focus the adapter reclaims after each frame, and
 * how its key finds its state only while it is built.
 */
#include "terravox/addons/extra/DomLikeListenable.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/GlobalKey.h"
#include "platform/ViewHost.h"
#include "support/SdlEvents.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace terravox::addons {
namespace {

using terravox_test::finger;
using terravox_test::keyEvent;
using terravox_test::mouseButton;
using terravox_test::mouseDown;
using terravox_test::mouseMotion;
using terravox_test::mouseUp;
using terravox_test::mouseWheel;
using terravox_test::windowEvent;

// Every name the table test listens on, so that any event the adapter sends under one of them
// appears in the output.
const std::vector<std::string> kAllNames = {"keydown",   "keyup",         "touchstart", "pointerdown",
                                            "touchmove", "pointermove",   "touchend",   "pointerup",
                                            "mousemove", "pointercancel", "wheel"};

// A window of 800 x 600 whose adapter covers the box at (10, 20), 400 x 300.
class Adapter : public ::testing::Test {
 protected:
  // Builds once, so the key already has a state when each test body runs.
  void SetUp() override { frame(); }

  // One frame of the window: the adapter's build, then what runs after the frame was drawn.
  void frame() {
    host.beginBuild();
    adapter.build(platform::BuildContext(host, platform::Rect{10, 20, 400, 300}));
    // The adapter's keyboard focus claim runs among these callbacks, so the focus is taken only
    // once this call is made.
    host.runPostFrameCallbacks();
  }

  DomLikeListenableState& state() { return *adapterKey.currentState(); }

  platform::ViewHost host{0, 800, 600};
  platform::GlobalKey<DomLikeListenableState> adapterKey;
  int builds = 0;
  // The builder callback runs once per build; ClaimsKeyboardFocusAfterEachFrameUnlessSuspended
  // checks this count against its frames.
  DomLikeListenable adapter{adapterKey, [this](const platform::BuildContext&) { ++builds; }};
};

// Turns one emission into a line the table can compare. A key shows its keyId, and a raw
// PointerEvent shows its device and position. A record shows its button, type, client and page
// coordinates, and its movement when it has one. It is flagged when its touches list is not
// exactly one entry at the client point.
std::string describe(const std::string& name, const DomLikePayload& payload) {
  std::ostringstream out;
  out << name;
  if (const auto* logical = std::get_if<platform::LogicalKey>(&payload)) {
    out << " " << logical->keyId;
  } else if (const auto* raw = std::get_if<platform::PointerEvent>(&payload)) {
    out << (raw->device == platform::PointerDeviceKind::Touch ? " touch" : " mouse") << " at " << raw->positionX << ","
        << raw->positionY;
  } else {
    const WebPointerEvent& record = *std::get<std::shared_ptr<WebPointerEvent>>(payload);
    out << " button " << record.button() << " " << record.pointerType() << " client " << record.clientX() << ","
        << record.clientY() << " page " << record.pageX() << "," << record.pageY();
    if (record.hasMovement()) {
      out << " moved " << record.movementX() << "," << record.movementY();
    }
    if (record.touches().size() != 1 || record.touches()[0].clientX != record.clientX() ||
        record.touches()[0].clientY != record.clientY()) {
      out << " with wrong touches";
    }
  }
  return out.str();
}

// Each case lists the SDL events sent and the line describe makes of every emission, in order; an
// empty list means nothing is emitted. A press sends touchstart then pointerdown, a drag sends
// touchmove then pointermove, a release sends touchend then pointerup, and a hover sends
// mousemove.
TEST_F(Adapter, WindowEventsBecomeNamedEventsInOrder) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> expected;
  };
  // Page (50, 60) minus the box corner (10, 20) is client (40, 40), and a drag that leaves the box
  // keeps reporting, with page x 5 giving client -5. The second hover reports (5, 1), the step
  // from (30, 40) to (35, 41), not SDL's (4, 0). A finger at (0.5, 0.25) of the 800 x 600 window
  // is page (400, 150), and a dy of 0.125 moves 75. The mouse events marked SDL_TOUCH_MOUSEID are
  // dropped.
  const std::vector<Case> cases = {
      {"a left press",
       {mouseDown(SDL_BUTTON_LEFT, 50, 60)},
       {"touchstart button 0 mouse client 40,40 page 50,60", "pointerdown button 0 mouse client 40,40 page 50,60"}},
      {"a drag carries its movement, also out of the box",
       {mouseDown(SDL_BUTTON_LEFT, 50, 60), mouseMotion(57, 63, 7, 3), mouseMotion(5, 63, -52, 0)},
       {"touchstart button 0 mouse client 40,40 page 50,60", "pointerdown button 0 mouse client 40,40 page 50,60",
        "touchmove button 0 mouse client 47,43 page 57,63 moved 7,3",
        "pointermove button 0 mouse client 47,43 page 57,63 moved 7,3",
        "touchmove button 0 mouse client -5,43 page 5,63 moved -52,0",
        "pointermove button 0 mouse client -5,43 page 5,63 moved -52,0"}},
      {"a release",
       {mouseDown(SDL_BUTTON_LEFT, 50, 60), mouseUp(SDL_BUTTON_LEFT, 50, 60)},
       {"touchstart button 0 mouse client 40,40 page 50,60", "pointerdown button 0 mouse client 40,40 page 50,60",
        "touchend button 0 mouse client 40,40 page 50,60", "pointerup button 0 mouse client 40,40 page 50,60"}},
      {"a hover, its first movement as SDL reports it",
       {mouseMotion(30, 40, 2, 1), mouseMotion(35, 41, 4, 0)},
       {"mousemove button 0 mouse client 20,20 page 30,40 moved 2,1",
        "mousemove button 0 mouse client 25,21 page 35,41 moved 5,1"}},
      {"a wheel turn", {mouseWheel(50, 60)}, {"wheel button 0 mouse client 40,40 page 50,60"}},
      {"a finger, without the mouse events SDL makes from it",
       {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), mouseButton(true, SDL_BUTTON_LEFT, 400, 150, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERMOTION, 7, 0.5f, 0.375f, 0, 0.125f), mouseMotion(400, 225, 0, 75, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERUP, 7, 0.5f, 0.375f), mouseButton(false, SDL_BUTTON_LEFT, 400, 225, SDL_TOUCH_MOUSEID)},
       {"touchstart button 0 touch client 390,130 page 400,150",
        "pointerdown button 0 touch client 390,130 page 400,150",
        "touchmove button 0 touch client 390,205 page 400,225 moved 0,75",
        "pointermove button 0 touch client 390,205 page 400,225 moved 0,75",
        "touchend button 0 touch client 390,205 page 400,225", "pointerup button 0 touch client 390,205 page 400,225"}},
      {"focus lost while pressed",
       {mouseDown(SDL_BUTTON_LEFT, 50, 60), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), mouseUp(SDL_BUTTON_LEFT, 50, 60)},
       {"touchstart button 0 mouse client 40,40 page 50,60", "pointerdown button 0 mouse client 40,40 page 50,60",
        "pointercancel mouse at 50,60"}},
      {"focus lost with nothing pressed",
       {mouseMotion(30, 40), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       {"mousemove button 0 mouse client 20,20 page 30,40 moved 0,0"}},
      {"keys, without their repeats",
       {keyEvent(true, SDLK_w), keyEvent(true, SDLK_w, true), keyEvent(true, SDLK_w, true), keyEvent(false, SDLK_w)},
       {"keydown 119", "keyup 119"}},
      {"a press outside the box, and what follows it",
       {mouseDown(SDL_BUTTON_LEFT, 5, 60), mouseMotion(50, 60), mouseUp(SDL_BUTTON_LEFT, 50, 60),
        mouseMotion(5, 5, 0, 0)},
       {}},
  };
  // Each case builds its own window, key and adapter, so a held button or a cancelled press cannot
  // leak into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ViewHost window{0, 800, 600};
    platform::GlobalKey<DomLikeListenableState> windowKey;
    DomLikeListenable view(windowKey, nullptr);
    window.beginBuild();
    view.build(platform::BuildContext(window, platform::Rect{10, 20, 400, 300}));
    window.runPostFrameCallbacks();
    std::vector<std::string> seen;
    std::vector<std::shared_ptr<WebPointerEvent>> records;
    for (const std::string& name : kAllNames) {
      windowKey.currentState()->addEventListener(name, [&seen, &records, name](const DomLikePayload& payload) {
        seen.push_back(describe(name, payload));
        const auto* record = std::get_if<std::shared_ptr<WebPointerEvent>>(&payload);
        records.push_back(record != nullptr ? *record : nullptr);
      });
    }
    // Focus lost during a press sends pointercancel with the raw PointerEvent and swallows the
    // later release, while focus lost with nothing pressed sends nothing. Key repeats are dropped.
    // A press that starts outside the box silences the moves and release after it, even those
    // inside the box.
    for (const SDL_Event& event : c.events) window.handleEvent(event);
    EXPECT_EQ(seen, c.expected);
    // Both names of a pair get the one record.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
      // In the expected lines each touch name is followed by its pointer twin, so i + 1 is the
      // partner; comparing the shared pointers requires both names to get the same object.
      if (seen[i].rfind("touch", 0) == 0) {
        EXPECT_EQ(records[i], records[i + 1]) << seen[i];
      }
    }
  }
}

// button follows the buttons held when the event is made: 1 for middle alone, 2 for right alone, 0
// for a finger, and 0 once the only held button is released.
TEST_F(Adapter, ButtonFollowsTheButtonsHeld) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int button;
  };
  const std::vector<Case> cases = {
      {"right", {mouseDown(SDL_BUTTON_RIGHT, 50, 60)}, 2},
      {"middle", {mouseDown(SDL_BUTTON_MIDDLE, 50, 60)}, 1},
      {"left and right", {mouseDown(SDL_BUTTON_RIGHT, 50, 60), mouseDown(SDL_BUTTON_LEFT, 50, 60)}, 0},
      {"right and middle", {mouseDown(SDL_BUTTON_MIDDLE, 50, 60), mouseDown(SDL_BUTTON_RIGHT, 50, 60)}, 2},
      {"middle left held after releasing right",
       {mouseDown(SDL_BUTTON_MIDDLE, 50, 60), mouseDown(SDL_BUTTON_RIGHT, 50, 60), mouseUp(SDL_BUTTON_RIGHT, 50, 60)},
       1},
      {"a touch down", {finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f)}, 0},
      {"a touch moving", {finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), finger(SDL_FINGERMOTION, 1, 0.1f, 0.2f, 0, 0.1f)}, 0},
      {"the release of the right button", {mouseDown(SDL_BUTTON_RIGHT, 50, 60), mouseUp(SDL_BUTTON_RIGHT, 50, 60)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ViewHost window{0, 800, 600};
    platform::GlobalKey<DomLikeListenableState> windowKey;
    DomLikeListenable view(windowKey, nullptr);
    window.beginBuild();
    view.build(platform::BuildContext(window, platform::Rect{10, 20, 400, 300}));
    // Only the last pointer record is kept, so each case checks the button of its final event.
    std::shared_ptr<WebPointerEvent> last;
    for (const char* name : {"pointerdown", "pointermove", "pointerup"}) {
      windowKey.currentState()->addEventListener(
          name, [&last](const DomLikePayload& payload) { last = std::get<std::shared_ptr<WebPointerEvent>>(payload); });
    }
    for (const SDL_Event& event : c.events) window.handleEvent(event);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->button(), c.button);
  }
}

// Client (12, 0.5) is page (22, 20.5) minus the box corner (10, 20). Whole doubles print with
// ".0", every field ends with a blank (the last one too), and kSecondaryButton gives button 2.
TEST(WebPointerEvent, TextKeepsWholeDoublesAndEndsWithOneBlank) {
  platform::ViewHost window{0, 800, 600};
  platform::PointerEvent event;
  event.kind = platform::PointerEventKind::Down;
  event.pointerId = 3;
  event.buttons = platform::kSecondaryButton;
  event.positionX = 22;
  event.positionY = 20.5;
  const auto record = WebPointerEvent::convertEvent(platform::BuildContext(window, {10, 20, 100, 100}), event);
  EXPECT_EQ(record->toString(),
            "pointerId: 3 button: 2 pointerType: mouse clientX: 12.0 clientY: 0.5 pageX: 22.0 pageY: 20.5 ");
}

// A default record reads as a touch with an empty touches list, and its coordinates and text throw
// logic_error because they were never set.
TEST(WebPointerEvent, UnsetValuesCannotBeRead) {
  const WebPointerEvent fresh;
  EXPECT_EQ(fresh.pointerType(), "touch");
  EXPECT_TRUE(fresh.touches().empty());
  EXPECT_THROW(fresh.clientX(), std::logic_error);
  EXPECT_THROW(fresh.toString(), std::logic_error);

  platform::ViewHost window{0, 800, 600};
  platform::PointerEvent down;
  down.kind = platform::PointerEventKind::Down;
  const auto pressed = WebPointerEvent::convertEvent(platform::BuildContext(window, {}), down);
  // A Down event carries no movement, so hasMovement is false and reading movementX throws as
  // well.
  EXPECT_FALSE(pressed->hasMovement());
  EXPECT_THROW(pressed->movementX(), std::logic_error);
}

// Each add returns its own id even for the same callable, so both listeners run; removing by the
// first id leaves exactly one.
TEST_F(Adapter, OneFunctionAddedTwiceRunsTwiceUntilOneIsRemoved) {
  int calls = 0;
  const auto count = [&calls](const DomLikePayload&) { ++calls; };
  const auto first = state().addEventListener("keydown", count);
  state().addEventListener("keydown", count, true);
  state().emit("keydown", platform::LogicalKey{1});
  EXPECT_EQ(calls, 2);
  state().removeEventListener("keydown", first);
  state().emit("keydown", platform::LogicalKey{1});
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(state().listenerCount("keydown"), 1u);
}

// The listeners of an emission are fixed when it starts, so the one added inside "first" waits for
// the next emit. That emit runs "first" again, which adds one more, and then "added", giving
// first, first, added.
TEST_F(Adapter, AListenerAddedDuringAnEmissionWaitsForTheNext) {
  std::vector<std::string> calls;
  state().addEventListener("keyup", [&](const DomLikePayload&) {
    calls.push_back("first");
    state().addEventListener("keyup", [&](const DomLikePayload&) { calls.push_back("added"); });
  });
  state().emit("keyup", platform::LogicalKey{1});
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  state().emit("keyup", platform::LogicalKey{1});
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

// Removing under a name that has no list creates an empty list there. The id stays registered
// under keydown, and emitting wheel with no listeners does nothing.
TEST_F(Adapter, RemovingFromANameWithoutListStoresAnEmptyList) {
  const auto id = state().addEventListener("keydown", [](const DomLikePayload&) {});
  EXPECT_FALSE(state().hasListenerList("wheel"));
  state().removeEventListener("wheel", id);
  EXPECT_TRUE(state().hasListenerList("wheel"));
  EXPECT_EQ(state().listenerCount("wheel"), 0u);
  EXPECT_TRUE(state().hasListener("keydown", id));
  state().emit("wheel", platform::LogicalKey{1});
}

// A listener's exception leaves host.handleEvent, so the second touchstart listener and the pair's
// pointerdown never run.
TEST_F(Adapter, AThrowingListenerStopsTheRestAndThePairsSecondName) {
  std::vector<std::string> calls;
  state().addEventListener("touchstart", [&](const DomLikePayload&) {
    calls.push_back("touchstart");
    throw std::runtime_error("listener failed");
  });
  state().addEventListener("touchstart", [&](const DomLikePayload&) { calls.push_back("second touchstart"); });
  state().addEventListener("pointerdown", [&](const DomLikePayload&) { calls.push_back("pointerdown"); });
  EXPECT_THROW(host.handleEvent(mouseDown(SDL_BUTTON_LEFT, 50, 60)), std::runtime_error);
  EXPECT_EQ(calls, std::vector<std::string>{"touchstart"});
}

TEST_F(Adapter, ClaimsKeyboardFocusAfterEachFrameUnlessSuspended) {
  std::vector<std::string> adapterKeys;
  state().addEventListener("keydown", [&](const DomLikePayload& payload) {
    adapterKeys.push_back(std::to_string(std::get<platform::LogicalKey>(payload).keyId));
  });
  EXPECT_TRUE(state().focusNode().hasFocus());
  host.handleEvent(keyEvent(true, SDLK_a));
  EXPECT_EQ(adapterKeys, std::vector<std::string>{std::to_string(SDLK_a)});

  std::vector<platform::KeyEvent> fieldKeys;
  platform::FocusNode textField([&](const platform::KeyEvent& event) { fieldKeys.push_back(event); });
  // With suspendFocus set, the frames below do not reclaim the focus, so the field keeps it and
  // receives the next key instead of the adapter.
  state().suspendFocus = true;
  host.focusScope().requestFocus(textField);
  frame();
  frame();
  EXPECT_TRUE(textField.hasFocus());
  host.handleEvent(keyEvent(true, SDLK_b));
  EXPECT_EQ(adapterKeys.size(), 1u);
  ASSERT_EQ(fieldKeys.size(), 1u);
  EXPECT_EQ(fieldKeys[0].logicalKey.keyId, SDLK_b);

  state().suspendFocus = false;
  // One frame with suspendFocus cleared is enough to take the focus back from the field.
  frame();
  EXPECT_FALSE(textField.hasFocus());
  host.handleEvent(keyEvent(true, SDLK_c));
  EXPECT_EQ(adapterKeys.size(), 2u);
  // Four builds: SetUp's frame and the three frames here, with one builder call each.
  EXPECT_EQ(builds, 4);
}

// The key yields the state only between the build and destruction, and building a second adapter
// on a key already in use throws logic_error.
TEST(DomLikeListenable, ItsKeyFindsTheStateOnlyWhileItIsBuilt) {
  platform::ViewHost window{0, 800, 600};
  platform::GlobalKey<DomLikeListenableState> windowKey;
  {
    DomLikeListenable view(windowKey, nullptr);
    EXPECT_EQ(windowKey.currentState(), nullptr);
    window.beginBuild();
    view.build(platform::BuildContext(window, {0, 0, 800, 600}));
    ASSERT_NE(windowKey.currentState(), nullptr);
    DomLikeListenable other(windowKey, nullptr);
    EXPECT_THROW(other.build(platform::BuildContext(window, {0, 0, 800, 600})), std::logic_error);
  }
  EXPECT_EQ(windowKey.currentState(), nullptr);
  // The adapter's focus claim and pointer listener are still queued in the window; they must do nothing now.
  window.runPostFrameCallbacks();
  window.handleEvent(mouseDown(SDL_BUTTON_LEFT, 5, 5));
  // Nothing holds the focus afterwards, which shows that the queued claim ran without effect.
  EXPECT_EQ(window.focusScope().focusedNode(), nullptr);
}

}  // namespace
}  // namespace terravox::addons
