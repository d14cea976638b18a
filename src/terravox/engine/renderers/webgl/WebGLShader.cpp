/*
 * Creates a GL shader of the given type, uploads the stored copy of the source and compiles it; a
 * failure is printed with its status, info log and source, never thrown.
 */
#include "terravox/engine/renderers/webgl/WebGLShader.h"

#include "platform/Console.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

namespace {
constexpr int kCompileStatus = 35713;
}

WebGLShader::WebGLShader(terravox_gl::OpenGLContextDesktop& gl, int type, std::string source)
    : gl(gl), shader(gl.createShader(type)), source(std::move(source)) {
  gl.shaderSource(shader, this->source);
  gl.compileShader(shader);
  // Only a reported 1 counts as compiled; any other value is stored as 0.
  status_ = gl.getShaderParameter(shader, kCompileStatus) == 1 ? 1 : 0;
  if (!compiled()) {
    const std::string log = gl.getShaderInfoLog(shader).value_or("");
    platform::Console::print(" WebGLShader comile error.... _status: " + std::to_string(status_) + " " + log + " " +
                             this->source);
  }
}

}  // namespace terravox::engine
