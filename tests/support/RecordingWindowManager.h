#pragma once

// A window manager that records each request in order and answers at once, except readiness, which waits until
// the test calls `makeReady`, so a test sees what the start-up does before and after the window is ready.

#include <optional>
#include <string>
#include <vector>

#include "platform/Promise.h"
#include "platform/Value.h"
#include "platform/ui/WindowManager.h"

namespace terravox_test {

class RecordingWindowManager : public platform::ui::WindowManager {
 public:
  platform::Future<void> ensureInitialized() override { return done("ensureInitialized"); }
  platform::Future<void> waitUntilReadyToShow() override {
    calls.push_back("waitUntilReadyToShow");
    ready_.emplace();
    return ready_->future();
  }
  platform::Future<void> setTitle(std::string title) override { return done("setTitle " + title); }
  platform::Future<void> setSize(double width, double height) override {
    return done("setSize " + platform::formatDouble(width) + " x " + platform::formatDouble(height));
  }
  platform::Future<void> center() override { return done("center"); }

  // Completes the pending readiness.
  void makeReady() {
    calls.push_back("ready");
    if (ready_) ready_->setValue();
  }

  std::vector<std::string> calls;

 private:
  platform::Future<void> done(std::string call) {
    calls.push_back(std::move(call));
    platform::Promise<void> promise;
    promise.setValue();
    return promise.future();
  }

  std::optional<platform::Promise<void>> ready_;
};

}  // namespace terravox_test
