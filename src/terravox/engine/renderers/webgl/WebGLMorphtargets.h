#pragma once

#include <memory>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class BufferGeometry;
class DataArrayTexture;
class MorphUniformSetter;
class Object3D;
class WebGLCapabilities;
class WebGLTextures;

// Feeds blend shapes to the vertex shader. All morph targets of a geometry are packed once into one float RGBA
// 2D-array texture, one layer per target; per draw only the influence weights change. Vertex j of a layer has its
// position, normal and colour at fixed texels 0, 1 and 2 of its run; the run is as long as the last kind present
// needs (3 texels with colour data, 2 with normals, 1 with positions only), so a layer is vertices x run texels
// wide, wrapped into rows of the GPU's largest texture size. Only as many vertices as both the base "position"
// attribute and the target hold are packed, so a morph attribute longer than its geometry writes nothing past the
// layer. Normalised signed integer data is scaled back to -1..1.
//
// The texture is rebuilt only when the number of targets changes, and disposed (which frees its GL texture) when
// the geometry raises "dispose" or when it is replaced.
//
// Owned by the renderer, which keeps the gl object, the capabilities and the texture manager alive while it lives;
// the listeners it adds to geometries do nothing once it is gone. UI thread only. Throws std::invalid_argument for
// an object without morph target influences, and what the attribute reads throw for items of fewer than three
// components.
class WebGLMorphtargets {
 public:
  WebGLMorphtargets(terravox_gl::OpenGLContextDesktop& gl, WebGLCapabilities& capabilities, WebGLTextures& textures);
  WebGLMorphtargets(const WebGLMorphtargets&) = delete;
  WebGLMorphtargets& operator=(const WebGLMorphtargets&) = delete;

  // Builds the geometry's morph texture when it has none for its current number of targets, then sets
  // "morphTargetBaseInfluence" (1 for relative targets, else 1 minus the sum of the influences),
  // "morphTargetInfluences", "morphTargetsTexture" and "morphTargetsTextureSize" through `uniforms`.
  void update(const Object3D& object, BufferGeometry& geometry, MorphUniformSetter& uniforms);

 private:
  struct Entry {
    size_t count = 0;
    std::shared_ptr<DataArrayTexture> texture;
    // Width and height of one layer.
    Vector2 size;
    // The geometry's "dispose" listener that disposes this texture.
    EventDispatcher::ListenerId listener = 0;
  };

  Entry& entryFor(BufferGeometry& geometry, size_t morphTargetsCount);
  void onGeometryDispose(BufferGeometry& geometry);

  [[maybe_unused]] terravox_gl::OpenGLContextDesktop& gl_;
  WebGLCapabilities& capabilities_;
  WebGLTextures& textures_;
  WeakMap<WeakMapKey, Entry> morphTextures_;
  Vector4 morph_;
  // Listeners hold a weak reference to this, so a dispose after the manager is gone does nothing.
  std::shared_ptr<WebGLMorphtargets*> self_;
};

}  // namespace terravox::engine
