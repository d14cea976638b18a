#pragma once

#include <memory>
#include <string>

#include "terravox/engine/renderers/webgl/ProgramRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"

namespace terravox::engine::webgl_test {

// The renderer as the program builder sees it, with settings a test may change.
class TestProgramRenderer : public ProgramRenderer {
 public:
  explicit TestProgramRenderer(terravox_gl::OpenGLContextDesktop& gl) : gl_(gl) {}

  terravox_gl::OpenGLContextDesktop& programGl() override { return gl_; }
  bool checkShaderErrors() const override { return checkErrors; }
  int outputEncoding() const override { return encoding; }
  bool hasCurrentRenderTarget() const override { return renderTargetCurrent; }
  int programToneMapping() const override { return toneMapping; }
  bool shadowMapEnabled() const override { return shadowsEnabled; }
  int shadowMapType() const override { return shadowType; }
  bool physicallyCorrectLights() const override { return physicallyCorrect; }

  bool checkErrors = true;
  int encoding = 3000;
  bool renderTargetCurrent = false;
  int toneMapping = 0;
  bool shadowsEnabled = false;
  int shadowType = 1;
  bool physicallyCorrect = false;

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
};

// A record for a custom shader pair, as getParameters makes it for a shader material with no maps or lights.
inline std::shared_ptr<WebGLParameters> customParameters(std::string vertex, std::string fragment) {
  auto parameters = std::make_shared<WebGLParameters>();
  parameters->customVertexShaderID = 1;
  parameters->customFragmentShaderID = 2;
  parameters->shaderName = "ShaderMaterial - test";
  parameters->vertexShader = std::move(vertex);
  parameters->fragmentShader = std::move(fragment);
  return parameters;
}

}  // namespace terravox::engine::webgl_test
