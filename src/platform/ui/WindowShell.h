#pragma once

#include <chrono>
#include <memory>

#include "platform/EventLoop.h"
#include "platform/ui/PluginHooks.h"
#include "platform/ui/UiOverlay.h"
#include "platform/ui/UiShell.h"

namespace platform::ui {

// The game's window: the GL plug-in's window back end, opened at launch, with a `UiShell` whose frames ImGui's
// OpenGL3 back end draws in the plug-in's overlay hook, over the shared texture of the 3D view. Every UI tick it
// hands the window's SDL events to the shell, builds one UI frame and, when no render step presented a frame for
// 40 ms (the splash page, a loading world, a paused game), has the plug-in present its last texture again so the
// controls keep being drawn.
//
// On leaving it releases the overlay's GL objects and the UI's pictures in the plug-in's context, before the
// plug-in closes the window and its context, so that a later window uploads the pictures again in its own.
//
// UI thread only; one at a time. `open` throws std::runtime_error with the plug-in's reason (no display, no GL).
// A page build or input handler that throws is printed and the ticks go on.
class WindowShell {
 public:
  static constexpr auto tickInterval = std::chrono::milliseconds(10);
  static constexpr auto presentAgainAfter = std::chrono::milliseconds(40);

  explicit WindowShell(PluginHooks hooks);
  ~WindowShell();
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  // Opens the window of width x height logical pixels and makes the shell for it.
  UiShell& open(int width, int height);
  UiShell& shell() { return *shell_; }

  // One tick: events, a UI frame, and a frame presented again when none came lately.
  void tick();
  // Ticks on `loop` until the window is closed.
  void run(EventLoop& loop);
  // Draws the last UI frame; the plug-in calls it with its context current, before each present.
  void drawOverlay();

 private:
  static void overlayHook(void* self);
  // Shuts the overlay down in the GL context it drew in, made current for it when another one is.
  void releaseOverlay();

  PluginHooks hooks_;
  std::unique_ptr<UiShell> shell_;
  UiOverlay overlay_;
  // The window and GL context (SDL's) the overlay last drew in: the plug-in's, current inside its hook.
  void* overlayWindow_ = nullptr;
  void* overlayContext_ = nullptr;
  bool closed_ = false;
  EventLoop::TimePoint lastPresent_{};
};

}  // namespace platform::ui
