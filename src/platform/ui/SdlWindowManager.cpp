/*
 * Carries out the window manager's requests on the SDL window that `window_` answers, each through
 * `run`, which performs the request at once and returns a future that is already settled. Any
 * exception the request throws becomes the future's error. Only `waitUntilReadyToShow` can settle
 * later, by polling for the window on the event loop. Resizing and centring ask `placementFor` to
 * fit the window to a display, and fall back to plain SDL calls when it finds no placement.
 */
#include "platform/ui/SdlWindowManager.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/EventLoop.h"
#include "platform/Promise.h"
#include "platform/ui/WindowPlacement.h"

namespace platform::ui {

namespace {

Future<void> done() {
  Promise<void> promise;
  promise.setValue();
  return promise.future();
}

// Runs `step` synchronously, which is why the callers' lambdas can capture their arguments by
// reference.
template <typename Step>
Future<void> run(Step step) {
  Promise<void> promise;
  try {
    step();
    promise.setValue();
  } catch (...) {
    promise.setError(std::current_exception());
  }
  return promise.future();
}

}  // namespace

SdlWindowManager::SdlWindowManager(std::function<SDL_Window*()> window) : window_(std::move(window)) {}

SDL_Window* SdlWindowManager::requireWindow(const char* request) const {
  SDL_Window* window = window_ ? window_() : nullptr;
  if (window == nullptr) throw std::runtime_error(std::string("window manager: ") + request + ": there is no window");
  return window;
}

Future<void> SdlWindowManager::ensureInitialized() {
  return done();
}

Future<void> SdlWindowManager::waitUntilReadyToShow() {
  Promise<void> promise;
  // Once the window exists, it leaves fullscreen and gets out of any maximised or minimised state
  // so it starts plain; then it settles the promise and answers true.
  auto check = [this, promise]() mutable {
    SDL_Window* window = window_ ? window_() : nullptr;
    if (window == nullptr) return false;
    const uint32_t flags = SDL_GetWindowFlags(window);
    if ((flags & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window, 0);
    if ((flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) SDL_RestoreWindow(window);
    promise.setValue();
    return true;
  };
  if (!check()) {
    EventLoop& loop = EventLoop::current();
    // The id is held in a shared pointer so that the callback, which is made before the id is
    // known, can read it and cancel its own timer.
    auto timer = std::make_shared<EventLoop::TimerId>(0);
    *timer = loop.startPeriodicTimer(std::chrono::milliseconds(10), [check, timer, &loop]() mutable {
      if (check()) loop.cancelTimer(*timer);
    });
  }
  return promise.future();
}

Future<void> SdlWindowManager::setTitle(std::string title) {
  return run([&] { SDL_SetWindowTitle(requireWindow("setTitle"), title.c_str()); });
}

Future<void> SdlWindowManager::setSize(double width, double height) {
  return run([&] {
    SDL_Window* window = requireWindow("setSize");
    // Truncates toward zero, so 800.7 becomes 800.
    const int askedWidth = static_cast<int>(width);
    const int askedHeight = static_cast<int>(height);
    const std::optional<DisplayPlacement> placed = placementFor(window, askedWidth, askedHeight, -1);
    if (!placed) {
      SDL_SetWindowSize(window, askedWidth, askedHeight);
      return;
    }
    // The size is the one that the display the window is to be on holds; where the window at that size would
    // reach past it from where it stands, it moves to its place there as well.
    const WindowPlacement& placement = placed->placement;
    WindowPlacement resized = placement;
    // `resized` has the fitted size at the window's current position; it tests whether the window
    // still fits where it stands before moving it.
    SDL_GetWindowPosition(window, &resized.x, &resized.y);
    SDL_SetWindowSize(window, placement.width, placement.height);
    if (!holds(placed->area, frameOf(window), resized)) SDL_SetWindowPosition(window, placement.x, placement.y);
  });
}

Future<void> SdlWindowManager::center() {
  return run([&] {
    SDL_Window* window = requireWindow("center");
    // The window keeps its size where the display it moves to holds it, else it takes the largest of the same
    // proportions that the display holds.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const std::optional<DisplayPlacement> placed = placementFor(window, width, height, 0);
    if (!placed) {
      // With no placement found, the window is centred on display 0 at its current size.
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0));
      return;
    }
    const WindowPlacement& placement = placed->placement;
    if (placement.width != width || placement.height != height) {
      SDL_SetWindowSize(window, placement.width, placement.height);
    }
    SDL_SetWindowPosition(window, placement.x, placement.y);
  });
}

}  // namespace platform::ui
