#pragma once

#include <memory>

#include "terravox_gl_platform_interface/OpenGLES.h"

namespace terravox_gl {

// Makes the one OpenGLES holder of the GL plug-in: TerravoxGlPlugin::initialize keeps what `init` returns.
class OpenGL {
 public:
  // The first call makes the OpenGLES (opening the plug-in and GL libraries); later calls return the same one.
  std::shared_ptr<OpenGLES> init();
  // Prints " OpenGLES dispose .... TODO " when an OpenGLES was made; releases nothing.
  void dispose();

 private:
  std::shared_ptr<OpenGLES> openGLES_;
};

}  // namespace terravox_gl
