#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "support/HeadlessGL.h"
#include "support/Image.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox_test {

// Fixture of GL tests: makes the binary's headless context current, puts the GL state that tests commonly touch
// back to GL's defaults (so one test cannot change the next), and gives the gl object under test.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  terravox_gl::OpenGLContextDesktop& gl() { return HeadlessGL::instance().gl(); }
  // The oldest GL error since the test started (0 for none), read with the test's own GL calls.
  static uint32_t drainErrors();
};

// An RGBA8 colour texture of the given size attached to a framebuffer object, made and read with the test's own
// GL calls; the place GL tests draw into, since the headless context has no default framebuffer.
class TestFramebuffer {
 public:
  TestFramebuffer(int width, int height);
  ~TestFramebuffer();
  TestFramebuffer(const TestFramebuffer&) = delete;
  TestFramebuffer& operator=(const TestFramebuffer&) = delete;

  uint32_t framebuffer() const { return framebuffer_; }
  uint32_t texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Binds it as the draw and read framebuffer and sets the viewport to all of it.
  void bind() const;
  Image read() const { return readPixels(framebuffer_, 0, 0, width_, height_); }

 private:
  int width_;
  int height_;
  uint32_t framebuffer_ = 0;
  uint32_t texture_ = 0;
};

}  // namespace terravox_test
