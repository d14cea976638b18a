#pragma once

#include <functional>

#include "platform/Value.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace terravox_test {

// A page's set-up asks the plug-in for no back end of its own and so takes the one already running: this starts the
// headless one with a texture of its own, which is given back at once. `settle` runs the loop until its condition
// holds.
inline void startHeadlessBackend(const std::function<bool(const std::function<bool()>&)>& settle) {
  terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
  terravox_gl::TerravoxGlPlugin warmUp;
  auto initialized = warmUp.initialize(
      platform::ValueMap{{"width", int64_t{1}}, {"height", int64_t{1}}, {"dpr", 1.0}, {"backend", "headless"}});
  settle([&] { return initialized.isReady(); });
  initialized.get();
  auto disposed = warmUp.dispose();
  settle([&] { return disposed.isReady(); });
  disposed.get();
}

}  // namespace terravox_test
