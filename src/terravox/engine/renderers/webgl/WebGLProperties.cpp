/*
 * Backs the per-object property table with a WeakMap lookup that creates an entry on a miss.
 */
#include "terravox/engine/renderers/webgl/WebGLProperties.h"

namespace terravox::engine {

RendererPropertyMap& WebGLProperties::get(const WeakMapKey& object) {
  if (RendererPropertyMap* found = properties_.get(object)) return *found;
  // Reads the map back after storing it, so the returned reference is to the table's own copy.
  properties_.set(object, RendererPropertyMap());
  return *properties_.get(object);
}

void WebGLProperties::remove(const WeakMapKey& object) {
  properties_.remove(object);
}

void WebGLProperties::dispose() {
  properties_.clear();
}

}  // namespace terravox::engine
