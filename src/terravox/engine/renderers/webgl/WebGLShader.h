#pragma once

#include <cstdint>
#include <string>

namespace terravox_gl {
class OpenGLContextDesktop;
}

namespace terravox::engine {

// One compiled GL shader stage of a program: made, given its complete source and compiled at construction.
// WebGLProgram makes two, attaches them, and deletes them after linking (or at once when either failed).
//
// A failed compile does not throw: programs are built inside a frame, where nothing is caught. The failure is
// printed once as " WebGLShader comile error.... _status: <status> <info log> <source>" and `compiled()` is false;
// the caller deletes the shader and gives up its program. The GL shader name is not owned: the program deletes it.
class WebGLShader {
 public:
  // `type` 35633 for a vertex shader, 35632 for a fragment shader.
  WebGLShader(terravox_gl::OpenGLContextDesktop& gl, int type, std::string source);

  bool compiled() const { return status_ == 1; }
  // The compile status as GL reported it (1 compiled, 0 failed).
  int status() const { return status_; }

  terravox_gl::OpenGLContextDesktop& gl;
  uint32_t shader;
  std::string source;

 private:
  int status_ = 0;
};

}  // namespace terravox::engine
