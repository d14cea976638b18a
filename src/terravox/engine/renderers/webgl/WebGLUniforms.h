#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "terravox/engine/renderers/webgl/MorphUniformSetter.h"
#include "terravox/engine/renderers/webgl/WebGLUniform.h"

namespace terravox_gl {
class OpenGLContextDesktop;
struct ActiveInfo;
}

namespace terravox::engine {

class Object3D;
class UniformsMap;
class UniformValue;

// The uniform tree of one linked program, built once from its active uniforms: "diffuse" is a SingleUniform under
// the root, "clippingPlanes[0]" a PureArrayUniform, "directionalLights[1].color" the structure levels
// "directionalLights" and 1 with a SingleUniform "color" under them. The renderer sets per-draw values by name
// (`setValue`) and uploads a material's uniform map (`upload` over `seqWithValue`); the morph-target manager sets
// its four uniforms through MorphUniformSetter.
//
// Owned by its WebGLProgram; UI thread only, with the program in use. The constructor throws
// std::invalid_argument for a uniform of a GL type that has no setter.
class WebGLUniforms : public WebGLUniform, public MorphUniformSetter {
 public:
  using Seq = std::vector<std::shared_ptr<WebGLUniformsHelper>>;

  WebGLUniforms(terravox_gl::OpenGLContextDesktop& gl, uint32_t program);
  WebGLUniforms(const WebGLUniforms&) = delete;
  WebGLUniforms& operator=(const WebGLUniforms&) = delete;

  // Sets a top-level uniform; a name the program lacks does nothing. `textures` is needed by samplers only.
  void setValue(const std::string& name, const UniformValue& value, WebGLTextures* textures = nullptr);

  // Sets the uniform of that name from the object's value of that name, when it has one: the bind matrices
  // ("bindMatrix", "bindMatrixInverse") of a skinned mesh; anything else does nothing.
  void setOptional(const Object3D& object, const std::string& name);

  // Uploads every node of `seq` from its entry in `values`. An entry whose "needsUpdate" is false is skipped unless
  // the node is a sampler: samplers take their unit and bind on every upload, since the unit they held may have
  // been given to another texture since (another material of the same program, a mipmap update).
  static void upload(terravox_gl::OpenGLContextDesktop& gl, const Seq& seq, const UniformsMap& values,
                     WebGLTextures* textures);
  // The nodes of `seq` whose id is a name in `values`, in `seq` order.
  static Seq seqWithValue(const Seq& seq, const UniformsMap& values);

  // MorphUniformSetter.
  void setFloat(const std::string& name, double value) override;
  void setFloatList(const std::string& name, std::span<const double> values) override;
  void setVector2(const std::string& name, const Vector2& value) override;
  void setTexture(const std::string& name, Texture& texture, WebGLTextures& textures) override;

  // The top-level uniform of that name, or null when the program lacks it. The node lives as long as this tree:
  // the renderer finds its per-draw uniforms once per program instead of by name on every draw.
  WebGLUniformsHelper* find(const std::string& name) const;

  terravox_gl::OpenGLContextDesktop& gl;
  const uint32_t program;

 private:
  // Adds the uniform to the tree under the structure levels its name walks through.
  void parseUniform(const terravox_gl::ActiveInfo& info, int location);
};

}  // namespace terravox::engine
