#pragma once

#include <string>

#include "platform/Future.h"

namespace platform::ui {

// The desktop window's manager as the application's start-up uses it: wait until it can be used, wait until the
// window is ready to show, then set its title and size and centre it. `SdlWindowManager` serves the game's SDL
// window; tests use a recording fake. Every call completes on the UI thread's event loop; a failure completes its
// future with the error. UI thread only.
class WindowManager {
 public:
  virtual ~WindowManager() = default;

  virtual Future<void> ensureInitialized() = 0;
  // Completes once the window exists; a full-screen, maximised or minimised window is brought back to normal.
  virtual Future<void> waitUntilReadyToShow() = 0;
  virtual Future<void> setTitle(std::string title) = 0;
  // Size of the window's area in logical pixels; where the usable area of the display that holds the mouse
  // pointer (the window's own when none does) cannot hold it, the largest size of the same proportions that it
  // holds (see WindowPlacement). A window that would then reach past that area from where it stands is also
  // moved to its centre.
  virtual Future<void> setSize(double width, double height) = 0;
  // Moves the window to the centre of the usable area of the display that holds the mouse pointer (the primary one
  // when none does), shrunk to the largest size of the same proportions that the area holds where it is larger.
  virtual Future<void> center() = 0;
};

}  // namespace platform::ui
