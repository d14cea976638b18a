#pragma once

#include <cstdint>
#include <functional>

#include "platform/AppLifecycleState.h"

namespace terravox {

// The game layer's wall clock in whole milliseconds: lerps, fades, speech and chatter stamp their times with it.
// Production reads the platform's millisecond clock; tests replace the source (see tests' GameWorld) so that time
// follows their virtual event loop. Also the application's lifecycle state, written only by the application's
// lifecycle observer and read by the frame loop, the heartbeat, the online step and the ambience.
// UI thread only; throws nothing.
class System {
 public:
  using MillisecondsSource = std::function<int64_t()>;

  // Whole milliseconds since the epoch, from the current source.
  static int64_t currentMilliseconds();
  // Replaces the source; an empty function restores the platform's clock.
  static void setMillisecondsSource(MillisecondsSource source);
  // Restores the platform's clock and the resumed state.
  static void reset();

  // Resumed until the lifecycle observer reports otherwise, so the frame loop runs from the start.
  static inline platform::AppLifecycleState appstate = platform::AppLifecycleState::resumed;
};

}  // namespace terravox
