#pragma once

#include <cstdint>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox_test {

// A texture-backed framebuffer made through the gl object, standing in for the renderer's render target: the
// frame the game hands to "updateTexture".
class TestRenderTarget {
 public:
  TestRenderTarget(terravox_gl::OpenGLContextDesktop& gl, int width, int height) : gl_(gl) {
    texture_ = gl_.createTexture();
    gl_.bindTexture(gl_.TEXTURE_2D, texture_);
    gl_.texImage2D(gl_.TEXTURE_2D, 0, gl_.RGBA8, width, height, 0, gl_.RGBA, gl_.UNSIGNED_BYTE, nullptr);
    framebuffer_ = gl_.createFramebuffer();
    gl_.bindFramebuffer(gl_.FRAMEBUFFER, framebuffer_);
    gl_.framebufferTexture2D(gl_.FRAMEBUFFER, gl_.COLOR_ATTACHMENT0, gl_.TEXTURE_2D, texture_, 0);
    gl_.viewport(0, 0, width, height);
  }
  ~TestRenderTarget() {
    gl_.deleteFramebuffer(framebuffer_);
    gl_.deleteTexture(texture_);
  }
  TestRenderTarget(const TestRenderTarget&) = delete;
  TestRenderTarget& operator=(const TestRenderTarget&) = delete;

  uint32_t texture() const { return texture_; }
  uint32_t framebuffer() const { return framebuffer_; }

  // Clears the bound framebuffer to the colour and flushes, as the page does after rendering a frame.
  void clearAndFlush(double red, double green, double blue) {
    gl_.clearColor(red, green, blue, 1.0);
    gl_.clear(gl_.COLOR_BUFFER_BIT);
    gl_.flush();
  }

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
  uint32_t texture_ = 0;
  uint32_t framebuffer_ = 0;
};

}  // namespace terravox_test
