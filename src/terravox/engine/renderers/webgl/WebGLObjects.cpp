/*
 * Hands each drawn object's geometry to the geometry manager, at most once per frame per geometry.
 * A per-geometry frame mark in `updateMap_` decides whether `WebGLGeometries::update` runs. A
 * one-entry memo of the last geometry, its id, the frame and the manager's disposal count skips
 * even the map look-up when consecutive objects share a geometry.
 */
#include "terravox/engine/renderers/webgl/WebGLObjects.h"

#include <stdexcept>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/renderers/webgl/WebGLGeometries.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"

namespace terravox::engine {

WebGLObjects::WebGLObjects(WebGLGeometries& geometries, WebGLAttributes& attributes, WebGLInfo& info)
    : geometries_(geometries), attributes_(attributes), info_(info) {}

BufferGeometry& WebGLObjects::update(Object3D& object) {
  if (!object.geometry) throw std::invalid_argument("WebGLObjects.update: the object has no geometry");
  const int64_t frame = info_.render.frame;
  BufferGeometry* const candidate = object.geometry.get();
  // The same geometry as the previous update, in the same frame, not disposed since: registered and examined.
  if (candidate == lastGeometry_ && candidate->id == lastGeometryId_ && frame == lastFrame_ &&
      geometries_.disposals() == lastDisposals_) {
    return *candidate;
  }
  BufferGeometry& geometry = geometries_.get(*candidate);
  const int64_t* updated = updateMap_.get(geometry);
  // A geometry not marked yet, or marked for an earlier frame, is examined and marked with this
  // frame.
  if (updated == nullptr || *updated != frame) {
    geometries_.update(geometry);
    updateMap_.set(geometry, frame);
  }
  lastGeometry_ = &geometry;
  lastGeometryId_ = geometry.id;
  lastFrame_ = frame;
  lastDisposals_ = geometries_.disposals();
  return geometry;
}

void WebGLObjects::dispose() {
  updateMap_.clear();
  // Clearing the memo keeps the fast path from returning a geometry whose frame mark was just
  // forgotten.
  lastGeometry_ = nullptr;
}

}  // namespace terravox::engine
