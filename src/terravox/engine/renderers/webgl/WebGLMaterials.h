#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "terravox/engine/renderers/detail/KindTable.h"

namespace terravox::engine {

class Fog;
class Material;
class RenderTarget;
class UniformEntry;
class UniformsMap;
class WebGLProperties;

// Copies a material's values, and the scene's linear fog, into the material's uniform map just before the
// renderer uploads it. Colours, vectors and matrices are copied into the objects the map already holds (so a
// refresh allocates nothing and unchanged values cost no GL call); numbers and textures are stored as they are;
// maps the material does not set are left as they were. The environment map comes from the material's renderer
// property "envMap" (the converted form of the material's own, which the renderer stores there), looked at only
// when the material has one. Owned by the renderer. Throws std::out_of_range (naming the uniform) when the map lacks an
// entry that the material's kind writes, which the built-in maps never do.
class WebGLMaterials {
 public:
  explicit WebGLMaterials(WebGLProperties& properties) : properties_(properties) {}
  WebGLMaterials(const WebGLMaterials&) = delete;
  WebGLMaterials& operator=(const WebGLMaterials&) = delete;
  ~WebGLMaterials();

  // The entries a refresh found by name in one uniform map, which a caller that refreshes the same map again and
  // again keeps beside it (the renderer keeps one per material): the next refresh takes them from here instead of
  // looking the names up in a map it has mostly not touched since. Valid while the map is the same object at the
  // same version (UniformsMap::version); a refresh of another map or version starts it again. Names beyond its
  // room are looked up every time.
  struct LookupCache {
    const UniformsMap* map = nullptr;
    uint64_t version = 0;
    size_t count = 0;
    std::array<std::pair<const char*, UniformEntry*>, 12> entries{};
  };

  void refreshFogUniforms(UniformsMap& uniforms, const Fog& fog, LookupCache* cache = nullptr) const;
  // `height` is the renderer's height before the pixel ratio; `transmissionRenderTarget` is needed only by
  // transmissive physical materials and may be null otherwise.
  void refreshMaterialUniforms(UniformsMap& uniforms, Material& material, double pixelRatio, double height,
                               const std::shared_ptr<RenderTarget>& transmissionRenderTarget,
                               LookupCache* cache = nullptr) const;

 private:
  // Which refresh a material kind takes, in the order the kinds are told apart.
  enum class Refresh { Common, Phong, Standard, Physical, Distance, LineBasic, Points, Sprite, Shader, None };
  struct RefreshKind {
    Refresh refresh = Refresh::None;
  };
  static RefreshKind classify(const Material& material);

  WebGLProperties& properties_;
  // Decided once per C++ type rather than by a chain of casts on every refresh.
  mutable detail::KindTable<Material, RefreshKind> kinds_{&classify};
};

}  // namespace terravox::engine
