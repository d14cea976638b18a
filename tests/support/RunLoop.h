#pragma once

// Drives a real-clock event loop until a condition holds, for tests whose work finishes on other threads
// (workers, the HTTP client). It waits for posts, never for a fixed time; the limit only stops a broken test
// from hanging.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/EventLoop.h"

namespace terravox_test {

inline bool runLoopUntil(platform::EventLoop& loop, const std::function<bool()>& done,
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.runOnce(std::chrono::milliseconds(50));
  }
  return true;
}

// Waits without running the loop: true once `done` holds, false after the limit.
inline bool waitWithoutLoop(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace terravox_test
