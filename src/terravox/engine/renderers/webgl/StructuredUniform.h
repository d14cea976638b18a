#pragma once

#include "terravox/engine/renderers/webgl/WebGLUniform.h"
#include "terravox/engine/renderers/webgl/WebGLUniformsHelper.h"

namespace terravox::engine {

// A struct uniform or an array of structs ("directionalLights", and its element 1 in "directionalLights[1].color"):
// sets each child from the value's member of the child's name (a record) or element of the child's index (a list).
// Members or elements the value lacks are left as they are.
class StructuredUniform : public WebGLUniformsHelper, public WebGLUniform {
 public:
  explicit StructuredUniform(UniformId id) : WebGLUniformsHelper(std::move(id), 0, 0) {}

  void setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value, WebGLTextures* textures) override;
};

}  // namespace terravox::engine
