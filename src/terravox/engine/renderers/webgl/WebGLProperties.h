#pragma once

#include "platform/Value.h"
#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"

namespace terravox::engine {

// What the renderer keeps about one engine object: a string-keyed map whose keys belong to the manager that writes
// them (a texture's "__webglTexture" and "__version", a render target's "__webglFramebuffer", a material's program
// and uniforms). GL object names are stored as integers.
using RendererPropertyMap = platform::ValueMap;

// The renderer's side table of per-object state. Every material, texture, render target and geometry the renderer
// works with gets a property map here, made on first request, so nothing has to be stored on the scene objects
// themselves. The table is keyed by the object's WeakMapKey id, which no other object ever gets: a map never
// outlives its object, and a new object at a dead one's address starts empty.
//
// Owned by the renderer and shared by reference with its managers; UI thread only. Throws nothing.
class WebGLProperties {
 public:
  WebGLProperties() = default;
  WebGLProperties(const WebGLProperties&) = delete;
  WebGLProperties& operator=(const WebGLProperties&) = delete;

  // The object's map, made empty and stored on first request. The reference stays valid until `remove` (or the
  // object's destruction) drops the map.
  RendererPropertyMap& get(const WeakMapKey& object);
  // True when the object has a map (without making one).
  bool has(const WeakMapKey& object) const { return properties_.get(object) != nullptr; }
  // Forgets the object's map; a later `get` starts again from an empty map.
  void remove(const WeakMapKey& object);
  // Forgets every map.
  void dispose();

 private:
  WeakMap<WeakMapKey, RendererPropertyMap> properties_;
};

}  // namespace terravox::engine
