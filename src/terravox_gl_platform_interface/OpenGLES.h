#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/NativeLibrary.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"
#include "terravox_gl_platform_interface/LibEGL.h"
#include "terravox_gl_platform_interface/LibOpenGLES.h"
#include "terravox_gl_platform_interface/OpenGLBase.h"

namespace terravox_gl {

// The native side of the GL plug-in as the game sees it: the plug-in library (for "makeCurrent") and the GL
// library, opened when the holder is made, and the one gl object of the game, made on first use. Held by
// TerravoxGlPlugin as its `openGL`; never torn down.
class OpenGLES : public OpenGLBase {
 public:
  // Opens the plug-in library, then the GL library; throws std::invalid_argument when either cannot be opened.
  OpenGLES();

  // Our plug-in library, "libterravox_gl_plugin.so", beside the executable or on the loader's search path.
  static platform::NativeLibrary getEglLibrary();
  // The system's GL library: "libGL.so.1", else "libOpenGL.so.0".
  static platform::NativeLibrary getGLLibrary();

  // The game's one gl object, made on the first read (through OpenGLContextES::getContext) and the same
  // object on every later read.
  std::shared_ptr<OpenGLContextDesktop> gl();

  // Makes the plug-in's GL context current on this thread with entry 5 of the "getEgl" list. Fails with
  // std::out_of_range, calling nothing, when the list is shorter than six; fails with std::runtime_error when
  // the plug-in could not make the context current, so no GL call runs without a context.
  void makeCurrent(const std::vector<int64_t>& egls);

  // Prints " OpenGLES dispose .... TODO " and releases nothing: the plug-in's "dispose" releases the context.
  void dispose();

 private:
  explicit OpenGLES(platform::NativeLibrary eglLibrary);

  std::shared_ptr<LibOpenGLES> libOpenGLES_;
  LibEGL libEGL_;
  std::shared_ptr<OpenGLContextDesktop> gl_;
};

// A new OpenGLES.
std::shared_ptr<OpenGLES> getInstance();

}  // namespace terravox_gl
