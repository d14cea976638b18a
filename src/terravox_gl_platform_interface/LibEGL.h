#pragma once

#include <cstdint>

#include "platform/NativeLibrary.h"
#include "terravox_gl_plugin/PluginExports.h"

namespace terravox_gl {

// The binding of the plug-in library's export "makeCurrent", looked up on its first use. OpenGLES calls it to
// make the plug-in's GL context current on the UI thread.
class LibEGL {
 public:
  explicit LibEGL(platform::NativeLibrary lookup);

  // Prints "egl bindings makecurrenct" followed by the handle, then calls the export with the handle and
  // answers its result. A library without the export fails (after the line) with std::invalid_argument.
  int64_t makeCurrent(int64_t handle);

 private:
  platform::NativeLibrary lookup_;
  void* makeCurrentPtr_ = nullptr;
  terravox_gl_plugin::MakeCurrentFunction makeCurrent_ = nullptr;
};

}  // namespace terravox_gl
