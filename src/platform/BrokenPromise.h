#pragma once

#include <stdexcept>

namespace platform {

// What a future fails with when everything that could complete it went away first (a dropped Promise, a
// coroutine destroyed while it waited, a timer dropped with its loop).
class BrokenPromise : public std::runtime_error {
 public:
  BrokenPromise() : std::runtime_error("The future was abandoned before it completed") {}
};

}  // namespace platform
