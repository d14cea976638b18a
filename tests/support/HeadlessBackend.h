#pragma once

#include <chrono>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Value.h"
#include "support/GameWorld.h"
#include "support/UiDriver.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace terravox_test {

// A page's set-up asks the plug-in for no back end of its own and so takes the one already running: this starts the
// headless one with a texture of its own, which is given back at once.
inline void startHeadlessBackend(GameWorld& game) {
  terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
  terravox_gl::TerravoxGlPlugin warmUp;
  auto initialized = warmUp.initialize(
      platform::ValueMap{{"width", int64_t{1}}, {"height", int64_t{1}}, {"dpr", 1.0}, {"backend", "headless"}});
  game.settle([&] { return initialized.isReady(); });
  initialized.get();
  auto disposed = warmUp.dispose();
  game.settle([&] { return disposed.isReady(); });
  disposed.get();
}

// Builds a UI frame (a page's first build starts its plug-in set-up), waits out the set-up's timers and runs the
// world start until its one-second timer exists; answers whether it got there within `limit`. The limit only
// guards against a start that hangs: the sanitizer build's world start takes over a minute on two busy cores.
inline bool waitForWorldStart(GameWorld& game, UiDriver& driver, const kelvara3d::StateKelvara3D& state,
                              std::chrono::seconds limit = std::chrono::minutes(5)) {
  driver.frames();
  // The set-up waits 100 ms before it asks for the context, which itself waits for the context.
  game.settle([&] { return state.renderer != nullptr || state.disposed; }, std::chrono::milliseconds(100), limit);
  return game.settle([&] { return state._timer != nullptr; }, std::chrono::milliseconds(0), limit);
}

}  // namespace terravox_test
