/*
 * Keeps one OpenGLES per OpenGL object and forwards dispose to it.
 */
#include "terravox_gl_platform_interface/OpenGL.h"

namespace terravox_gl {

std::shared_ptr<OpenGLES> OpenGL::init() {
  if (!openGLES_) openGLES_ = getInstance();
  return openGLES_;
}

void OpenGL::dispose() {
  if (openGLES_) openGLES_->dispose();
}

}  // namespace terravox_gl
