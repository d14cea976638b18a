/*
 * Prepares each GL test by making the shared headless context current, returning commonly touched
 * GL state to its defaults and discarding any GL errors left from earlier work; tear-down waits
 * for GL to finish. TestFramebuffer makes an RGBA8 texture, attaches it to a framebuffer object
 * and restores the 2D texture binding it found, leaving framebuffer 0 bound. Tests call bind()
 * before drawing and read() afterwards.
 */
#include "support/GLTest.h"

// The test's own GL calls come straight from the system's libOpenGL, independent of the gl object under test.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <exception>
#include <stdexcept>

namespace terravox_test {

void GLTest::SetUp() {
  try {
    HeadlessGL::instance().makeCurrent();
  } catch (const std::exception& error) {
    // FAIL() returns from SetUp, so none of the GL calls below run without a current context, and
    // gtest then skips the test body.
    FAIL() << error.what();
  }
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                            GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE}) {
    glDisable(capability);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // All stencil bits writable, as GL starts.
  glStencilMask(0xFFFFFFFF);
  glClearColor(0, 0, 0, 0);
  // Back to GL's default row alignment of 4: a 3-pixel RGB row of 9 bytes is then read as padded
  // to 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // Errors raised before this point, by earlier tests or by the resets, are not charged to this
  // test.
  drainErrors();
}

void GLTest::TearDown() {
  // Blocks until every queued command of the test has run, before the next test starts.
  glFinish();
}

uint32_t GLTest::drainErrors() {
  GLenum first = GL_NO_ERROR;
  // Each glGetError call returns and clears one flag, so the loop keeps calling until none is left
  // and keeps only the first it saw.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    if (first == GL_NO_ERROR) first = error;
  }
  return first;
}

TestFramebuffer::TestFramebuffer(int width, int height) : width_(width), height_(height) {
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  // Restores the caller's texture binding, so making a framebuffer does not change the texture a
  // test has bound.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Unbound before the status check, so a throw still leaves framebuffer 0 bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw std::runtime_error("test framebuffer is incomplete: status " + std::to_string(status));
  }
}

TestFramebuffer::~TestFramebuffer() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void TestFramebuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Without this the viewport keeps whatever size was last set, which may not match this texture.
  glViewport(0, 0, width_, height_);
}

}  // namespace terravox_test
