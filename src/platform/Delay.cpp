/*
 * Turns a one-shot timer on the calling thread's loop into a future; throws std::logic_error when
 * the thread has no loop.
 */
#include "platform/Delay.h"

#include "platform/Promise.h"

namespace platform {

Future<void> delay(EventLoop::Duration duration) {
  Promise<void> promise;
  EventLoop::current().startTimer(duration, [promise]() mutable { promise.setValue(); });
  return promise.future();
}

}  // namespace platform
