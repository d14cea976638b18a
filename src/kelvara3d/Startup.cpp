#include "kelvara3d/Startup.h"

#include <exception>
#include <string>

#include "platform/Console.h"
#include "platform/ui/UiShell.h"
#include "platform/ui/WindowManager.h"

namespace kelvara3d {

namespace {

void printFailure(const platform::Future<void>& done, const char* request) {
  if (!done.hasError()) return;
  try {
    done.get();
  } catch (const std::exception& error) {
    platform::Console::print(std::string("window manager: ") + request + " failed: " + error.what());
  }
}

platform::Future<void> whenReady(platform::ui::WindowManager& windowManager) {
  co_await windowManager.setTitle(windowTitle);
  windowManager.setSize(windowWidth, windowHeight).onComplete([](const auto& done) { printFailure(done, "setSize"); });
  windowManager.center().onComplete([](const auto& done) { printFailure(done, "center"); });
}

}  // namespace

platform::Future<void> main(platform::ui::UiShell& shell, platform::ui::WindowManager& windowManager,
                            std::unique_ptr<MyAppState>& appState) {
  co_await windowManager.ensureInitialized();
  platform::ui::WindowManager* manager = &windowManager;
  windowManager.waitUntilReadyToShow().onComplete([manager](const platform::Future<void>& ready) {
    if (ready.hasError()) {
      printFailure(ready, "waitUntilReadyToShow");
      return;
    }
    whenReady(*manager).onComplete([](const auto& done) { printFailure(done, "setTitle"); });
  });
  appState = runApp(shell, MyApp());
}

}  // namespace kelvara3d
