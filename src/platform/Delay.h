#pragma once

#include "platform/EventLoop.h"
#include "platform/Future.h"

namespace platform {

// Completes after `duration` on a one-shot timer of the calling thread's loop.
Future<void> delay(EventLoop::Duration duration);

}  // namespace platform
