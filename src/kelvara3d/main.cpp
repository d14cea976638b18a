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
#include "platform/ui/SdlWindowManager.h"
#include "platform/ui/WindowShell.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"

int main() {
  kelvara3d::applyStartUpSettings();
  try {
    platform::EventLoop loop;
    terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
    const platform::ui::PluginHooks hooks = kelvara3d::loadPluginHooks();
    platform::ui::WindowShell window(hooks);
    platform::ui::UiShell& shell = window.open(kelvara3d::windowWidth, kelvara3d::windowHeight);
    // The manager gets a callback rather than a pointer, so it asks the hooks for the SDL window
    // on each call; the hooks are captured by copy.
    platform::ui::SdlWindowManager windowManager([hooks] { return static_cast<SDL_Window*>(hooks.window()); });
    // Starts empty and must be passed by reference, since a unique_ptr cannot be copied; it stays
    // alive until run returns.
    std::unique_ptr<kelvara3d::MyAppState> appState;
    kelvara3d::main(shell, windowManager, appState);
    window.run(loop);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    platform::Console::print(std::string("Marenta 1522 could not start: ") + error.what());
    return EXIT_FAILURE;
  }
}
