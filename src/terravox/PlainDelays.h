#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/EventLoop.h"

namespace terravox {

// One-shot delays that belong to no object: delayed placements, turn and position lerps that start later, delayed
// forward steps and the player's delayed unblocking. Clearing an object's timers leaves them running; the page's
// close cancels them all at once with `cancelAll`, so none fires into a world that is gone.
//
// Delays run on the loop current when they start (std::logic_error when there is none). A callback that throws is
// caught and printed. UI thread only.
class PlainDelays {
 public:
  using Callback = std::function<void()>;

  static void start(int64_t milliseconds, Callback callback);
  // Cancels every pending delay.
  static void cancelAll();
  static size_t pendingCount();
  // The same as cancelAll: the registry holds nothing else.
  static void reset() { cancelAll(); }
};

}  // namespace terravox
