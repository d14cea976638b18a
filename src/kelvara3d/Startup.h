#pragma once

#include <memory>

#include "kelvara3d/MyApp.h"
#include "platform/Future.h"
#include "platform/ui/PluginHooks.h"

namespace platform::ui {
class UiShell;
class WindowManager;
}  // namespace platform::ui

namespace kelvara3d {

// The game's start-up on a running shell: wait for the window manager, ask it to wait for the window to be ready
// (without waiting here), run `MyApp`, and once the window is ready set the title "Marenta 1522" (awaited), then
// the size 1440 x 900 and the centring (not awaited). Completes when the application runs; the window's title,
// size and place follow later. Failures of the window requests are printed. `appState` receives the application's
// state, which the caller keeps. UI thread only.
platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState);

// The same with the window made `width` x `height` instead: for tests on a screen too small for the game's size.
platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState, int width, int height);

// The GL plug-in's exports for the window shell, from the plug-in beside the executable; throws
// std::invalid_argument when the library or an export is missing.
platform::ui::PluginHooks loadPluginHooks();

// Keeps the process's large blocks (decoded images, model buffers, decoded sound) out of the allocator's heaps:
// each is mapped on its own and given back when freed. Otherwise glibc raises its mapping threshold after the first
// large frees, and every new world's large blocks then scatter over the heaps of the threads that made them, which
// stay resident after the world has gone (about 20 MB more per world started in the same process). Called once, at
// the very start, by the game's executable and by programs that measure it.
void keepLargeBlocksMapped();

inline constexpr const char* windowTitle = "Marenta 1522";
inline constexpr int windowWidth = 1440;
inline constexpr int windowHeight = 900;

}  // namespace kelvara3d
