#pragma once

#include <string>
#include <vector>

#include "platform/EventLoop.h"

namespace platform::ui {

// Short messages shown for a few seconds at the bottom of the window over everything else ("You fall to your
// death"). Any code on the UI thread queues one with `show`; the shell draws the live ones each frame, oldest
// first, and forgets those whose time is up. Times follow the UI thread's event loop (virtual in tests).
//
// Owned by the shell. UI thread only; `show` without a current event loop throws std::logic_error.
class Toasts {
 public:
  struct Toast {
    std::string text;
    EventLoop::TimePoint until;
  };

  static constexpr double defaultSeconds = 3.0;

  void show(std::string text, double seconds = defaultSeconds);
  // The toasts still showing, oldest first.
  std::vector<std::string> texts();
  // Draws the live toasts with Dear ImGui (inside a frame).
  void draw(double viewWidth, double viewHeight);
  void clear() { toasts_.clear(); }

 private:
  void expire();

  std::vector<Toast> toasts_;
};

}  // namespace platform::ui
