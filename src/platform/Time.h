#pragma once

#include <cstdint>

namespace platform {

// The game's millisecond wall clock: the current time as whole milliseconds since the Unix epoch.
// The game layer reads it as its current-milliseconds clock. It follows the system clock, so it can jump when
// the clock is set; code that measures durations (the engine's frame clock) uses a steady clock instead.
int64_t now();

}  // namespace platform
