#pragma once

#include <optional>

#include "terravox/engine/renderers/webgl/WebGLUniformsHelper.h"
#include "terravox/engine/renderers/webgl/detail/UniformSetterSupport.h"
#include "terravox_gl/openGL/ActiveInfo.h"

namespace terravox::engine {

// A leaf for an array of a basic type ("clippingPlanes[0]", "pointShadowMap[0]"): the whole list goes to GL in one
// call, vectors and matrices packed into a reused float array. At most `size` (the declared count) items are read,
// so a shorter list is never read past its end. Keeps no comparison cache. An array of samplers takes one unit
// per item and sends the units with one uniform1iv on every upload.
//
// Throws std::invalid_argument naming the uniform for a GL type with no array setter.
class PureArrayUniform : public WebGLUniformsHelper {
 public:
  PureArrayUniform(UniformId id, terravox_gl::ActiveInfo info, int location);

  void setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value, WebGLTextures* textures) override;
  bool isSampler() const override { return samplerKind_.has_value(); }

  const terravox_gl::ActiveInfo info;

 private:
  std::optional<detail::SamplerKind> samplerKind_;
  // Numbers per item for float vectors and matrices; 0 for the other kinds.
  int blockSize_ = 0;
};

}  // namespace terravox::engine
