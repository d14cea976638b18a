#pragma once

#include <cstdint>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"

namespace terravox::engine {

class BufferGeometry;
class Object3D;
class WebGLAttributes;
class WebGLGeometries;
class WebGLInfo;

// The per-frame entry to the geometry uploads: the frame walk and the shadow pass call `update` for every object
// they draw, and each geometry is registered and examined at most once per render call (keyed on the statistics'
// frame counter) however many objects share it.
//
// Owned by the renderer, which keeps the geometry manager and the statistics alive while it lives. UI thread only.
// Throws std::invalid_argument for an object without a geometry, and what the uploads throw.
class WebGLObjects {
 public:
  WebGLObjects(WebGLGeometries& geometries, WebGLAttributes& attributes, WebGLInfo& info);
  WebGLObjects(const WebGLObjects&) = delete;
  WebGLObjects& operator=(const WebGLObjects&) = delete;

  // The object's geometry, registered and uploaded for this frame.
  BufferGeometry& update(Object3D& object);
  // Forgets every frame mark, so the next update of each geometry examines it again.
  void dispose();

 private:
  WebGLGeometries& geometries_;
  [[maybe_unused]] WebGLAttributes& attributes_;
  WebGLInfo& info_;
  WeakMap<WeakMapKey, int64_t> updateMap_;
  // The geometry the previous update handed out (by address and id), the frame and the geometry manager's disposal
  // count at that time: consecutive nodes mostly share a geometry, which then needs no look-up at all.
  const BufferGeometry* lastGeometry_ = nullptr;
  int64_t lastGeometryId_ = -1;
  int64_t lastFrame_ = -1;
  uint64_t lastDisposals_ = 0;
};

}  // namespace terravox::engine
