/*
 * Starts the game on a running shell and supplies the process settings and the GL plug-in's hooks.
 * main waits only for the window manager's initialization, then registers a callback on its
 * readiness and runs the application at once, so the splash page can build before the window is
 * shown. The window requests run in that callback, and each failure is printed under its request's
 * name.
 */
#include "kelvara3d/Startup.h"

#include <malloc.h>

#include <exception>
#include <string>

#include "platform/Console.h"
#include "platform/NativeLibrary.h"
#include "platform/ui/UiShell.h"
#include "platform/ui/WindowManager.h"
#include "terravox_gl_plugin/PluginExports.h"

namespace kelvara3d {

namespace {

void printFailure(const platform::Future<void>& done, const char* request) {
  // Only a failed future is read; get rethrows its error so that the message can be printed.
  if (!done.hasError()) return;
  try {
    done.get();
  } catch (const std::exception& error) {
    platform::Console::print(std::string("window manager: ") + request + " failed: " + error.what());
  }
}

platform::Future<void> whenReady(platform::ui::WindowManager& windowManager, int width, int height) {
  co_await windowManager.setTitle(windowTitle);
  // Size and centring are sent one after the other without waiting, and each reports its own
  // failure.
  windowManager.setSize(width, height).onComplete([](const auto& done) { printFailure(done, "setSize"); });
  windowManager.center().onComplete([](const auto& done) { printFailure(done, "center"); });
}

}  // namespace

void applyStartUpSettings() {
  mallopt(M_ARENA_MAX, 1);
}

platform::ui::PluginHooks loadPluginHooks() {
  using namespace terravox_gl_plugin;
  const auto library = platform::NativeLibrary::openBesideExecutable(kLibraryName);
  platform::ui::PluginHooks hooks;
  hooks.start = reinterpret_cast<StartFunction>(library.lookup(kStartSymbol));
  hooks.window = reinterpret_cast<WindowFunction>(library.lookup(kWindowSymbol));
  hooks.setOverlay = reinterpret_cast<SetOverlayFunction>(library.lookup(kSetOverlaySymbol));
  hooks.presentAgain = reinterpret_cast<PresentAgainFunction>(library.lookup(kPresentAgainSymbol));
  hooks.shutdown = reinterpret_cast<ShutdownFunction>(library.lookup(kShutdownSymbol));
  return hooks;
}

platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState) {
  return main(shell, windowManager, appState, windowWidth, windowHeight);
}

platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState, int width, int height) {
  co_await windowManager.ensureInitialized();
  platform::ui::WindowManager* manager = &windowManager;
  // The callback holds the window manager by pointer, so the manager must outlive it.
  windowManager.waitUntilReadyToShow().onComplete([manager, width, height](const platform::Future<void>& ready) {
    if (ready.hasError()) {
      printFailure(ready, "waitUntilReadyToShow");
      return;
    }
    // A failure of whenReady itself can only come from the awaited title request, hence its label.
    whenReady(*manager, width, height).onComplete([](const auto& done) { printFailure(done, "setTitle"); });
  });
  appState = runApp(shell, MyApp());
}

}  // namespace kelvara3d
