#pragma once

#include <cstdint>
#include <functional>

namespace terravox {

// The game layer's wall clock in whole milliseconds: lerps, fades, speech and chatter stamp their times with it.
// Production reads the platform's millisecond clock; tests replace the source (see tests' GameWorld) so that time
// follows their virtual event loop. UI thread only; throws nothing.
class System {
 public:
  using MillisecondsSource = std::function<int64_t()>;

  // Whole milliseconds since the epoch, from the current source.
  static int64_t currentMilliseconds();
  // Replaces the source; an empty function restores the platform's clock.
  static void setMillisecondsSource(MillisecondsSource source);
  // Restores the platform's clock.
  static void reset();
};

}  // namespace terravox
