#pragma once

namespace terravox_gl {
class OpenGLContextDesktop;
}

namespace terravox::engine {

// What the program builder reads from the renderer: its gl object, whether shader errors are checked (the
// "checkShaderErrors" switch of the debug map), the output encoding, whether a render target is current, the tone
// mapping, the shadow-map switch and type, and the physically-correct-lights flag. WebGLRenderer implements it;
// WebGLPrograms and WebGLProgram see nothing else of the renderer, so they are built and tested without one.
class ProgramRenderer {
 public:
  virtual ~ProgramRenderer() = default;

  virtual terravox_gl::OpenGLContextDesktop& programGl() = 0;
  // When false, a linked program's non-empty info log is not printed; link and compile status are always checked.
  virtual bool checkShaderErrors() const = 0;
  virtual int outputEncoding() const = 0;
  virtual bool hasCurrentRenderTarget() const = 0;
  virtual int programToneMapping() const = 0;
  virtual bool shadowMapEnabled() const = 0;
  virtual int shadowMapType() const = 0;
  virtual bool physicallyCorrectLights() const = 0;

 protected:
  ProgramRenderer() = default;
  ProgramRenderer(const ProgramRenderer&) = default;
  ProgramRenderer& operator=(const ProgramRenderer&) = default;
};

}  // namespace terravox::engine
