#pragma once

#include <memory>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox_test {

// The one headless GL context of a test binary: EGL on Mesa's surfaceless platform, a desktop GL 4.1 core
// profile context without any window or display (Mesa's llvmpipe rasteriser when there is no GPU). It is made at
// first use and kept until the process ends, since making a context costs about a tenth of a second. There is no
// default framebuffer: tests draw into framebuffer objects (see TestFramebuffer).
class HeadlessGL {
 public:
  // The context, created on first call; throws std::runtime_error saying which EGL step failed.
  static HeadlessGL& instance();

  // Makes the context current on the calling thread.
  void makeCurrent();
  // The gl object over the system's GL library, as the game makes it.
  terravox_gl::OpenGLContextDesktop& gl() { return *gl_; }
  const std::shared_ptr<terravox_gl::OpenGLContextDesktop>& glPointer() const { return gl_; }

 private:
  HeadlessGL();

  void* display_ = nullptr;
  void* context_ = nullptr;
  std::shared_ptr<terravox_gl::OpenGLContextDesktop> gl_;
};

}  // namespace terravox_test
