#pragma once

#include <array>
#include <optional>

#include "terravox/engine/renderers/webgl/WebGLUniformsHelper.h"
#include "terravox/engine/renderers/webgl/detail/UniformSetterSupport.h"
#include "terravox_gl/openGL/ActiveInfo.h"

namespace terravox::engine {

// A leaf for one value ("diffuse", "directionalLights[1].color"): its setter is chosen once from the uniform's GL
// type. Vectors, colours and matrices are compared component by component with the last value sent, truth values
// and numbers by their raw value, samplers by the unit they were given. A Color sent to a vec4 has w = 1.
//
// Throws std::invalid_argument "getSingularSetter id: ... name: ... size: ... type: ...  " for a GL type with no
// setter.
class SingleUniform : public WebGLUniformsHelper {
 public:
  SingleUniform(UniformId id, terravox_gl::ActiveInfo info, int location);

  void setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value, WebGLTextures* textures) override;
  // What setValue does with this matrix, without wrapping it in a value first: the renderer's per-draw matrices
  // come this way.
  void setMatrix(terravox_gl::OpenGLContextDesktop& gl, const Matrix4& matrix, WebGLTextures* textures);
  void setMatrix(terravox_gl::OpenGLContextDesktop& gl, const Matrix3& matrix, WebGLTextures* textures);
  bool isSampler() const override { return samplerKind_.has_value(); }
  void setTexture(terravox_gl::OpenGLContextDesktop& gl, Texture& texture, WebGLTextures& textures) override;

  const terravox_gl::ActiveInfo info;

 private:
  enum class Setter { V1f, V2f, V3f, V4f, M2, M3, M4, V1i, V2i, V3i, V4i, V1ui, VNui, Sampler };

  void setSampler(terravox_gl::OpenGLContextDesktop& gl, Texture* texture, WebGLTextures& textures);
  // Sends `values` (a list or a fixed array of doubles) through `send` unless the cache already holds them.
  template <typename Values, typename Send>
  void sendIfChanged(const Values& values, Send send);
  // The same for a matrix, cached as the floats it is sent as: the three matrices of every draw pass here.
  template <size_t N, typename Send>
  void sendMatrixIfChanged(const std::array<float, N>& elements, Send send);

  Setter setter_;
  // The last matrix sent by a matrix uniform (its first 9 or 16 elements), valid once `matrixSent_`.
  std::array<float, 16> sentMatrix_{};
  bool matrixSent_ = false;
  std::optional<detail::SamplerKind> samplerKind_;
};

}  // namespace terravox::engine
