// The game's executable: opens the window through the GL plug-in beside it and runs the application.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "kelvara3d/MyApp.h"
#include "kelvara3d/Startup.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/NativeLibrary.h"
#include "platform/ui/SdlWindowManager.h"
#include "platform/ui/WindowShell.h"
#include "terravox_gl_plugin/PluginExports.h"

namespace {

platform::ui::PluginHooks loadPluginHooks() {
  const auto library = platform::NativeLibrary::openBesideExecutable(terravox_gl_plugin::kLibraryName);
  platform::ui::PluginHooks hooks;
  hooks.start = reinterpret_cast<terravox_gl_plugin::StartFunction>(library.lookup(terravox_gl_plugin::kStartSymbol));
  hooks.window =
      reinterpret_cast<terravox_gl_plugin::WindowFunction>(library.lookup(terravox_gl_plugin::kWindowSymbol));
  hooks.setOverlay =
      reinterpret_cast<terravox_gl_plugin::SetOverlayFunction>(library.lookup(terravox_gl_plugin::kSetOverlaySymbol));
  hooks.presentAgain = reinterpret_cast<terravox_gl_plugin::PresentAgainFunction>(
      library.lookup(terravox_gl_plugin::kPresentAgainSymbol));
  hooks.shutdown =
      reinterpret_cast<terravox_gl_plugin::ShutdownFunction>(library.lookup(terravox_gl_plugin::kShutdownSymbol));
  return hooks;
}

}  // namespace

int main() {
  try {
    platform::EventLoop loop;
    const platform::ui::PluginHooks hooks = loadPluginHooks();
    platform::ui::WindowShell window(hooks);
    platform::ui::UiShell& shell = window.open(kelvara3d::windowWidth, kelvara3d::windowHeight);
    platform::ui::SdlWindowManager windowManager([hooks] { return static_cast<SDL_Window*>(hooks.window()); });
    std::unique_ptr<kelvara3d::MyAppState> appState;
    kelvara3d::main(shell, windowManager, appState);
    window.run(loop);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    platform::Console::print(std::string("Marenta 1522 could not start: ") + error.what());
    return EXIT_FAILURE;
  }
}
