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
// the size 1440 x 900 (or the largest of its proportions that the display's usable area holds) and the centring
// (not awaited). Completes when the application runs; the window's title, size and place follow later. Failures
// of the window requests are printed. `appState` receives the application's state, which the caller keeps. UI
// thread only.
platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState);

// The same with the window made `width` x `height` instead: for tests on a screen too small for the game's size.
platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState, int width, int height);

// The GL plug-in's exports for the window shell, from the plug-in beside the executable; throws
// std::invalid_argument when the library or an export is missing.
platform::ui::PluginHooks loadPluginHooks();

// The process-wide settings of the game, applied once at the very start (before any thread exists) by the game's
// executable and by the programs that measure it, so that they measure the process a player runs.
//
// Every thread allocates from the one main heap. The memory of a world that was left goes back to the system when
// its page state is released (see ~StateKelvara3D): glibc gives back every free page of its main heap then, but
// never the free top of the heaps it makes for other threads, so each loader thread's heap would keep the largest
// files and pictures it once held (about 19 MB each, filled one thread after another by the first worlds started
// in one process). The size thresholds keep glibc's defaults, which adapt to the blocks freed, so the GL driver's
// large blocks taken and freed within a frame stay in the heap instead of being mapped and unmapped every frame.
void applyStartUpSettings();

inline constexpr const char* windowTitle = "Marenta 1522";
inline constexpr int windowWidth = 1440;
inline constexpr int windowHeight = 900;

}  // namespace kelvara3d
