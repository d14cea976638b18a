#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/ui/WindowManager.h"

namespace platform::ui {

// The window manager of the game's one SDL window, which the GL plug-in's window back end owns. `window` answers
// that window, or null while it does not exist yet; readiness is polled on the event loop every 10 ms until it
// does. SDL's video subsystem must be running (it is once the window exists). UI thread only; a request without a
// window fails its future with std::runtime_error.
class SdlWindowManager : public WindowManager {
 public:
  explicit SdlWindowManager(std::function<SDL_Window*()> window);

  Future<void> ensureInitialized() override;
  Future<void> waitUntilReadyToShow() override;
  Future<void> setTitle(std::string title) override;
  Future<void> setSize(double width, double height) override;
  Future<void> center() override;

 private:
  SDL_Window* requireWindow(const char* request) const;

  std::function<SDL_Window*()> window_;
};

}  // namespace platform::ui
