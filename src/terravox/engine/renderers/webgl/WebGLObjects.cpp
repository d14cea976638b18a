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
  BufferGeometry& geometry = geometries_.get(*object.geometry);
  const int64_t* updated = updateMap_.get(geometry);
  if (updated == nullptr || *updated != frame) {
    geometries_.update(geometry);
    updateMap_.set(geometry, frame);
  }
  return geometry;
}

void WebGLObjects::dispose() {
  updateMap_.clear();
}

}  // namespace terravox::engine
