// The times of mouse button events, taken from the window system's events that SDL hands on before them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/SdlInput.h"
#include "support/SdlEvents.h"

// Xlib's macros (None, Bool, Status) clash with names in the headers above, so it comes last; this file compiles
// alone for the same reason.
#include <SDL_syswm.h>

namespace platform {
namespace {

using terravox_test::mouseDown;
using terravox_test::mouseMotion;
using terravox_test::mouseUp;

// What SDL passes on of one X event: the record lives in `message`, as SDL keeps it in its queue.
SDL_Event xEvent(SDL_SysWMmsg& message, int type, unsigned long time) {
  message = {};
  message.subsystem = SDL_SYSWM_X11;
  message.msg.x11.event.type = type;
  message.msg.x11.event.xbutton.time = time;
  SDL_Event event{};
  event.type = SDL_SYSWMEVENT;
  event.syswm.msg = &message;
  return event;
}

TEST(SdlInputTimes, AButtonEventTakesTheTimeOfTheWindowSystemsEventJustBeforeIt) {
  struct Case {
    const char* what;
    // Each step: an X event of that type and time first (type 0: none), then the SDL event.
    struct Step {
      int xType;
      unsigned long xTime;
      SDL_Event event;
    };
    std::vector<Step> steps;
    std::vector<std::optional<uint32_t>> times;
  };
  const std::vector<Case> cases = {
      {"press and release",
       {{ButtonPress, 1000, mouseDown(SDL_BUTTON_LEFT, 5, 5)}, {ButtonRelease, 1250, mouseUp(SDL_BUTTON_LEFT, 5, 5)}},
       {1000u, 1250u}},
      {"times near the wrap of X's 32-bit clock",
       {{ButtonPress, 0xFFFFFFF0ul, mouseDown(SDL_BUTTON_LEFT, 5, 5)}, {ButtonRelease, 0x40, mouseUp(SDL_BUTTON_LEFT, 5, 5)}},
       {0xFFFFFFF0u, 0x40u}},
      {"no window-system event: an event SDL made up or a test pushed",
       {{0, 0, mouseDown(SDL_BUTTON_LEFT, 5, 5)}, {0, 0, mouseUp(SDL_BUTTON_LEFT, 5, 5)}},
       {std::nullopt, std::nullopt}},
      {"the X event of a move, then a press without one of its own",
       {{MotionNotify, 900, mouseMotion(5, 5)}, {0, 0, mouseDown(SDL_BUTTON_LEFT, 5, 5)}},
       {std::nullopt, std::nullopt}},
      {"an X press whose SDL event went elsewhere leaves nothing for the next button event",
       {{ButtonPress, 700, mouseMotion(6, 5)}, {0, 0, mouseDown(SDL_BUTTON_LEFT, 6, 5)}},
       {std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlInput input(0, 100, 100);
    SDL_SysWMmsg message;
    std::vector<std::optional<uint32_t>> times;
    for (const auto& step : c.steps) {
      if (step.xType != 0) {
        EXPECT_TRUE(input.convert(xEvent(message, step.xType, step.xTime)).empty());
      }
      for (const InputEvent& converted : input.convert(step.event)) times.push_back(std::get<PointerEvent>(converted).timeStamp);
    }
    EXPECT_EQ(times, c.times);
  }
}

}  // namespace
}  // namespace platform
