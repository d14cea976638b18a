#pragma once

#include <memory>

namespace terravox::engine {

class Fog;
class Material;
class RenderTarget;
class UniformsMap;
class WebGLProperties;

// Copies a material's values, and the scene's linear fog, into the material's uniform map just before the
// renderer uploads it. Colours, vectors and matrices are copied into the objects the map already holds (so a
// refresh allocates nothing and unchanged values cost no GL call); numbers and textures are stored as they are;
// maps the material does not set are left as they were. The environment map comes from the material's renderer
// property "envMap". Owned by the renderer. Throws std::out_of_range (naming the uniform) when the map lacks an
// entry that the material's kind writes, which the built-in maps never do.
class WebGLMaterials {
 public:
  explicit WebGLMaterials(WebGLProperties& properties) : properties_(properties) {}
  WebGLMaterials(const WebGLMaterials&) = delete;
  WebGLMaterials& operator=(const WebGLMaterials&) = delete;

  void refreshFogUniforms(UniformsMap& uniforms, const Fog& fog) const;
  // `height` is the renderer's height before the pixel ratio; `transmissionRenderTarget` is needed only by
  // transmissive physical materials and may be null otherwise.
  void refreshMaterialUniforms(UniformsMap& uniforms, Material& material, double pixelRatio, double height,
                               const std::shared_ptr<RenderTarget>& transmissionRenderTarget) const;

 private:
  void refreshUniformsCommon(UniformsMap& uniforms, Material& material) const;

  WebGLProperties& properties_;
};

}  // namespace terravox::engine
