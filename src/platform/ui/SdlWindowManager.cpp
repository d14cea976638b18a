#include "platform/ui/SdlWindowManager.h"

#include <chrono>
#include <memory>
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
    int fittedWidth = static_cast<int>(width);
    int fittedHeight = static_cast<int>(height);
    SDL_Rect area;
    WindowFrame frame;
    if (usableAreaFor(window, -1, area, frame)) {
      const WindowPlacement placement = fittedInto(fittedWidth, fittedHeight, area, frame);
      fittedWidth = placement.width;
      fittedHeight = placement.height;
    }
    SDL_SetWindowSize(window, fittedWidth, fittedHeight);
  });
}

Future<void> SdlWindowManager::center() {
  return run([&] {
    SDL_Window* window = requireWindow("center");
    int pointerX = 0;
    int pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    int display = 0;
    const int displays = SDL_GetNumVideoDisplays();
    for (int index = 0; index < displays; ++index) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(index, &bounds) != 0) continue;
      const SDL_Point point{pointerX, pointerY};
      if (SDL_PointInRect(&point, &bounds)) {
        display = index;
        break;
      }
    }
    SDL_Rect area;
    WindowFrame frame;
    if (!usableAreaFor(window, display, area, frame)) {
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const WindowPlacement placement = centredIn(width, height, area, frame);
    SDL_SetWindowPosition(window, placement.x, placement.y);
  });
}

}  // namespace platform::ui
