/*
 * Runs the game's window through the plug-in's hooks. `open` starts the plug-in's window, sizes a
 * UiShell from it and registers the overlay hook. `run` calls `tick` on a periodic timer until a
 * quit or close event arrives. The plug-in calls `drawOverlay` with its GL context current, and
 * that context is remembered so that teardown can release the overlay in it before the plug-in
 * shuts down.
 */
#include "platform/ui/WindowShell.h"

#include <SDL.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/Console.h"

namespace platform::ui {

namespace {

// Rethrows the exception in flight, so it may only be called inside a catch handler.
void printFailure(const char* what) {
  try {
    throw;
  } catch (const std::exception& error) {
    Console::print(std::string(what) + " failed: " + error.what());
  } catch (...) {
    Console::print(std::string(what) + " failed");
  }
}

}  // namespace

WindowShell::WindowShell(PluginHooks hooks) : hooks_(hooks) {
  if (!hooks_.start || !hooks_.window || !hooks_.setOverlay || !hooks_.presentAgain || !hooks_.shutdown) {
    throw std::invalid_argument("WindowShell: every plug-in export is needed");
  }
}

WindowShell::~WindowShell() {
  // Unregisters the hook first so that the plug-in no longer calls back into this object while it
  // is torn down.
  hooks_.setOverlay(nullptr, nullptr);
  if (shell_) releaseOverlay();
  shell_.reset();
  hooks_.shutdown();
}

void WindowShell::releaseOverlay() {
  if (overlayContext_ == nullptr) {
    // Never drawn, or drawn in a context SDL does not know: released in whatever context is current.
    overlay_.shutdown(*shell_);
    return;
  }
  // The overlay's GL objects and the pictures' textures live in the context the overlay drew in, which must be
  // current to delete them; a window the plug-in has already let go of took that context with it.
  if (hooks_.window() != overlayWindow_) return;
  // Saves the caller's current window and context so they can be restored afterwards.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  // If the context cannot be made current, the overlay is left as it is rather than shut down in
  // the wrong context.
  if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(overlayWindow_), overlayContext_) != 0) return;
  overlay_.shutdown(*shell_);
  if (previous != nullptr && previous != overlayContext_) SDL_GL_MakeCurrent(previousWindow, previous);
}

UiShell& WindowShell::open(int width, int height) {
  // Zero-filled so the message stays terminated even when the plug-in writes no reason.
  char error[512] = {0};
  if (hooks_.start("window", width, height, error, sizeof error) != 1) {
    throw std::runtime_error(std::string("the window could not be opened: ") + error);
  }
  auto* window = static_cast<SDL_Window*>(hooks_.window());
  if (window == nullptr) throw std::runtime_error("the window could not be opened: the plug-in has no window");
  int logicalWidth = 0;
  int logicalHeight = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GetWindowSize(window, &logicalWidth, &logicalHeight);
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  // For example, a drawable width of 2560 over a logical width of 1280 gives 2.0; a zero width or
  // a non-positive ratio falls back to 1.0.
  const double ratio = logicalWidth > 0 ? static_cast<double>(drawableWidth) / logicalWidth : 1.0;
  shell_ = std::make_unique<UiShell>(logicalWidth, logicalHeight, ratio > 0 ? ratio : 1.0, SDL_GetWindowID(window));
  shell_->attachSdlWindow(window);
  hooks_.setOverlay(&WindowShell::overlayHook, this);
  return *shell_;
}

void WindowShell::overlayHook(void* self) {
  static_cast<WindowShell*>(self)->drawOverlay();
}

void WindowShell::drawOverlay() {
  // Stamped even before a shell exists, because `tick` compares against this time.
  if (EventLoop* loop = EventLoop::currentOrNull()) lastPresent_ = loop->now();
  if (!shell_) return;
  overlayWindow_ = SDL_GL_GetCurrentWindow();
  overlayContext_ = SDL_GL_GetCurrentContext();
  try {
    overlay_.draw(*shell_);
  } catch (...) {
    printFailure("drawing the UI");
  }
}

void WindowShell::tick() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // The close is only flagged here; the event still reaches the shell, and `run` quits after the
    // tick.
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closed_ = true;
    }
    try {
      shell_->handleEvent(event);
    } catch (...) {
      printFailure("input");
    }
  }
  try {
    shell_->frame();
  } catch (...) {
    printFailure("UI frame");
  }
  EventLoop& loop = EventLoop::current();
  // With `lastPresent_` still at its default, the first tick always asks for a present again.
  if (loop.now() - lastPresent_ >= presentAgainAfter) hooks_.presentAgain();
}

void WindowShell::run(EventLoop& loop) {
  // Every 10 ms the timer ticks, then quits the loop once a close was seen; the timer is cancelled
  // after `run` returns.
  const EventLoop::TimerId timer = loop.startPeriodicTimer(tickInterval, [this, &loop] {
    tick();
    if (closed_) loop.quit();
  });
  loop.run();
  loop.cancelTimer(timer);
}

}  // namespace platform::ui
