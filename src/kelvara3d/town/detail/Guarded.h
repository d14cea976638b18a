#pragma once

// Failure reporting for the town's script handlers: a handler that throws, or whose asynchronous work fails, prints
// one line naming what failed and the game goes on. UI thread only; throws nothing.

#include <exception>
#include <functional>
#include <string>

#include "platform/Console.h"
#include "platform/Future.h"

namespace kelvara3d::detail {

// Prints what a handler's asynchronous work fails with, as the page does for its own steps.
template <typename T>
void report(const std::string& what, const platform::Future<T>& work) {
  work.onComplete([what](const platform::Future<T>& done) {
    try {
      done.get();
    } catch (const std::exception& error) {
      platform::Console::print(what + " failed: " + error.what());
    }
  });
}

// Runs a handler, printing what it throws: a failing script must not stop the frame that raised its trigger.
inline void guarded(const std::string& what, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    platform::Console::print(what + " failed: " + error.what());
  }
}

}  // namespace kelvara3d::detail
