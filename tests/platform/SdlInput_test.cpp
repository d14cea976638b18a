/*
 * Tests SdlInput::convert, which turns each SDL event into zero or more InputEvents for one
 * window. describe prints each result as one line, so a case compares whole sequences at once.
 * Each case starts a fresh SdlInput for window 7, sized 800 by 600, because held buttons, touch
 * ids and the window size carry from one event to the next. The cases cover button masks, a
 * release without its press, touch positions scaled by the window size, new touch ids, touches
 * made from the mouse, cancelling on focus loss, other windows' events and key repeats.
 */
#include "platform/SdlInput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/SdlEvents.h"

namespace platform {
namespace {

using terravox_test::finger;
using terravox_test::keyEvent;
using terravox_test::mouseButton;
using terravox_test::mouseDown;
using terravox_test::mouseMotion;
using terravox_test::mouseUp;
using terravox_test::windowEvent;

std::string describe(const InputEvent& event) {
  std::ostringstream out;
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    // Indexed by the enum value, so this order has to match KeyEvent's kinds.
    const char* kinds[] = {"down", "up", "repeat"};
    out << "key " << kinds[static_cast<int>(key->kind)] << " " << key->logicalKey.keyId;
    return out.str();
  }
  const auto& pointer = std::get<PointerEvent>(event);
  // Likewise in PointerEvent's enum order: down, move, up, hover, cancel, scroll.
  const char* kinds[] = {"down", "move", "up", "hover", "cancel", "scroll"};
  out << kinds[static_cast<int>(pointer.kind)] << " "
      << (pointer.device == PointerDeviceKind::Touch ? "touch" : "mouse") << " " << pointer.pointerId << " buttons "
      << pointer.buttons << " at " << pointer.positionX << "," << pointer.positionY;
  // Movement is printed only when it is non-zero, so most expected lines leave it out.
  if (pointer.movementX != 0 || pointer.movementY != 0)
    out << " moved " << pointer.movementX << "," << pointer.movementY;
  return out.str();
}

SDL_Event forWindow(SDL_Event event, uint32_t windowId) {
  // SDL's key and button structs keep windowID at the same offset, so setting it through button
  // also serves key events.
  event.button.windowID = windowId;
  return event;
}

TEST(SdlInput, KeepsWhatSdlEventsLeaveImplicit) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> expected;
  };
  // In the first case the mask reads 4 after the middle press, 6 with right added and 14 with X1,
  // then 10, 8 and 0 as they are released; only the first press is a down and the last release an
  // up, and the rest are moves. Finger positions scale by the window size: 0.5,0.5 in 800 by 600
  // gives 400,300, and after a resize to 400 by 200, 0.5,0.75 gives 200,150, with the 0.25 step
  // giving 50. A finger id reused after its release gets a new pointer id, 3.
  const std::vector<Case> cases = {
      {"SDL's middle and right buttons swap places in the mask, side buttons follow",
       {mouseDown(SDL_BUTTON_MIDDLE, 1, 2), mouseDown(SDL_BUTTON_RIGHT, 1, 2), mouseDown(SDL_BUTTON_X1, 1, 2),
        mouseUp(SDL_BUTTON_MIDDLE, 1, 2), mouseUp(SDL_BUTTON_RIGHT, 1, 2), mouseUp(SDL_BUTTON_X1, 1, 2)},
       {"down mouse 0 buttons 4 at 1,2", "move mouse 0 buttons 6 at 1,2", "move mouse 0 buttons 14 at 1,2",
        "move mouse 0 buttons 10 at 1,2", "move mouse 0 buttons 8 at 1,2", "up mouse 0 buttons 0 at 1,2"}},
      {"a release whose press the window never saw",
       {mouseUp(SDL_BUTTON_LEFT, 5, 5), mouseMotion(6, 5)},
       {"hover mouse 0 buttons 0 at 6,5 moved 1,0"}},
      {"finger positions follow the window's size",
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 200),
        finger(SDL_FINGERMOTION, 1, 0.5f, 0.75f, 0, 0.25f)},
       {"down touch 1 buttons 1 at 400,300", "move touch 1 buttons 1 at 200,150 moved 0,50"}},
      {"every contact gets an id of its own",
       {finger(SDL_FINGERDOWN, 1, 0, 0), finger(SDL_FINGERDOWN, 2, 0.5f, 0), finger(SDL_FINGERUP, 1, 0, 0),
        finger(SDL_FINGERDOWN, 1, 0, 0.5f)},
       {"down touch 1 buttons 1 at 0,0", "down touch 2 buttons 1 at 400,0", "up touch 1 buttons 0 at 0,0",
        "down touch 3 buttons 1 at 0,300"}},
      {"touches that SDL makes from the mouse",
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 0, 0, SDL_MOUSE_TOUCHID), mouseDown(SDL_BUTTON_LEFT, 400, 300)},
       {"down mouse 0 buttons 1 at 400,300"}},
      {"focus lost cancels every held pointer, once",
       {mouseDown(SDL_BUTTON_RIGHT, 3, 4), finger(SDL_FINGERDOWN, 9, 0.25f, 0.5f),
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), finger(SDL_FINGERUP, 9, 0.25f, 0.5f),
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       {"down mouse 0 buttons 2 at 3,4", "down touch 1 buttons 1 at 200,300", "cancel mouse 0 buttons 0 at 3,4",
        "cancel touch 1 buttons 0 at 200,300"}},
      {"events of another window",
       {forWindow(mouseDown(SDL_BUTTON_LEFT, 1, 1), 8), forWindow(keyEvent(true, SDLK_a), 8),
        forWindow(mouseDown(SDL_BUTTON_LEFT, 1, 1), 7)},
       {"down mouse 0 buttons 1 at 1,1"}},
      {"keys and their repeats",
       {keyEvent(true, SDLK_LEFT), keyEvent(true, SDLK_LEFT, true), keyEvent(false, SDLK_LEFT)},
       {"key down " + std::to_string(SDLK_LEFT), "key repeat " + std::to_string(SDLK_LEFT),
        "key up " + std::to_string(SDLK_LEFT)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Window 7 is the id that the other-window case is checked against: events for window 8 give
    // nothing.
    SdlInput input(7, 800, 600);
    std::vector<std::string> seen;
    for (const SDL_Event& event : c.events) {
      // One SDL event can give several results, such as one cancel for each held pointer on focus
      // loss, or none, as for a repeated focus loss.
      for (const InputEvent& converted : input.convert(event)) seen.push_back(describe(converted));
    }
    EXPECT_EQ(seen, c.expected);
  }
}

}  // namespace
}  // namespace platform
