/*
 * Keeps the renderer's record of drawn geometries. `get` registers each geometry once by id and
 * hooks its "dispose" event, and `update` pushes its attribute data through the attribute manager.
 * `getWireframeAttribute` builds a line index per geometry and caches it in a weak map. When a
 * registered geometry is disposed, `onGeometryDispose` frees its buffers, its cached line index
 * and its binding states, then drops the registration and the listener. Listeners reach the
 * manager only through a weak pointer to `self_`, so the lifetime of the pointer cell decides
 * whether a late dispose still arrives.
 */
#include "terravox/engine/renderers/webgl/WebGLGeometries.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/renderers/webgl/WebGLAttributes.h"
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"

namespace terravox::engine {

namespace {

using Gl = terravox_gl::OpenGLContextDesktop;

// Copies the 32-bit line indices into an array of the chosen width with item size 1, one index per
// element. The caller picks the 16-bit form only when every value is at most 65535, so the
// narrowing copy keeps each value.
template <typename Array, typename Attribute>
std::shared_ptr<BaseBufferAttribute> lineIndex(const std::vector<uint32_t>& indices) {
  Array array(indices.size());
  std::copy(indices.begin(), indices.end(), array.span().begin());
  return std::make_shared<Attribute>(std::move(array), 1);
}

}  // namespace

// `self_` is the only strong owner of the cell holding `this`. Listeners copy a weak_ptr to it, so
// once this object and its `self_` are destroyed their `lock()` fails.
WebGLGeometries::WebGLGeometries(terravox_gl::OpenGLContextDesktop& gl, WebGLAttributes& attributes, WebGLInfo& info,
                                 WebGLBindingStates& bindingStates)
    : gl_(gl),
      attributes_(attributes),
      info_(info),
      bindingStates_(bindingStates),
      self_(std::make_shared<WebGLGeometries*>(this)) {}

BufferGeometry& WebGLGeometries::get(BufferGeometry& geometry) {
  // Registration is keyed by geometry id, so repeated calls each frame cost one hash lookup and
  // add no second listener and no second count.
  if (geometries_.contains(geometry.id)) return geometry;
  const std::weak_ptr<WebGLGeometries*> manager = self_;
  // The listener id is kept so that the dispose handler can later remove exactly this listener.
  geometries_[geometry.id] = geometry.addEventListener("dispose", [manager](Event& event) {
    if (const std::shared_ptr<WebGLGeometries*> alive = manager.lock()) (*alive)->onGeometryDispose(event);
  });
  // Counted once per registration; `onGeometryDispose` takes it back.
  ++info_.memory.geometries;
  return geometry;
}

void WebGLGeometries::update(BufferGeometry& geometry) {
  for (const auto& [name, attribute] : geometry.attributes) {
    // Null attribute slots are skipped here and again on dispose.
    if (attribute) attributes_.update(*attribute, Gl::ARRAY_BUFFER);
  }
  for (const auto& [name, targets] : geometry.morphAttributes) {
    for (const auto& attribute : targets) {
      if (attribute) attributes_.update(*attribute, Gl::ARRAY_BUFFER);
    }
  }
}

void WebGLGeometries::onGeometryDispose(Event& event) {
  // Events from anything other than a BufferGeometry are ignored. So are events from a geometry
  // that was never registered or whose registration already ended, so a second dispose frees
  // nothing twice.
  auto* geometry = dynamic_cast<BufferGeometry*>(event.target);
  if (geometry == nullptr) return;
  const auto registered = geometries_.find(geometry->id);
  if (registered == geometries_.end()) return;

  // The index buffer is freed here as well, although `update` never uploads it.
  if (geometry->index) attributes_.remove(*geometry->index);
  for (const auto& [name, attribute] : geometry->attributes) {
    if (attribute) attributes_.remove(*attribute);
  }
  // Morph attributes were uploaded as vertex buffers too; they go with the geometry.
  for (const auto& [name, targets] : geometry->morphAttributes) {
    for (const auto& attribute : targets) {
      if (attribute) attributes_.remove(*attribute);
    }
  }
  // Removing the listener and erasing the entry end the registration, so a later `get` registers
  // the geometry afresh with a new listener and count.
  geometry->removeEventListener("dispose", registered->second);
  geometries_.erase(registered);
  // A line index built for this geometry is freed from the attribute manager and then dropped from
  // the weak map.
  if (const Wireframe* wireframe = wireframeAttributes_.get(*geometry)) {
    attributes_.remove(*wireframe->attribute);
    wireframeAttributes_.remove(*geometry);
  }
  // Vertex array objects built for this geometry are released through the binding states.
  bindingStates_.releaseStatesOfGeometry(*geometry);
  --info_.memory.geometries;
  ++disposals_;
}

std::shared_ptr<BaseBufferAttribute> WebGLGeometries::getWireframeAttribute(BufferGeometry& geometry) {
  // Rebuilt when none is cached, or when the geometry's index has a newer version than the one
  // stamped on the cached line index. Only the index version is compared, so a cached line index
  // of a non-indexed geometry is kept as it is.
  const Wireframe* current = wireframeAttributes_.get(geometry);
  if (current == nullptr) {
    updateWireframeAttribute(geometry);
  } else if (geometry.index && current->attribute->version < geometry.index->version) {
    updateWireframeAttribute(geometry);
  }
  // Both rebuild paths end by storing an entry, so this lookup finds one.
  return wireframeAttributes_.get(geometry)->attribute;
}

void WebGLGeometries::updateWireframeAttribute(BufferGeometry& geometry) {
  std::vector<uint32_t> indices;
  int64_t version = 0;
  // Each triangle becomes its three edges as line pairs: triangle (4, 5, 6) appends 4, 5, 5, 6, 6,
  // 4.
  const auto appendTriangle = [&indices](uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, b, c, c, a});
  };
  if (geometry.index) {
    const terravox_gl::NativeArray& array = geometry.index->array();
    // `i + 2 < length` stops at the last complete triple. An index of 7 entries gives triangles at
    // 0 and 3, and entry 6 is dropped.
    for (size_t i = 0; i + 2 < array.length(); i += 3) {
      appendTriangle(static_cast<uint32_t>(array.numberAt(i)), static_cast<uint32_t>(array.numberAt(i + 1)),
                     static_cast<uint32_t>(array.numberAt(i + 2)));
    }
    version = geometry.index->version;
  } else if (const std::shared_ptr<BaseBufferAttribute> position = geometry.getAttribute("position")) {
    // The position array's length is divided by 3, one xyz triple per vertex. Nine floats give n =
    // 3 and the single triangle (0, 1, 2).
    const size_t n = position->array().length() / 3;
    for (size_t i = 0; i + 2 < n; i += 3) {
      appendTriangle(static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 2));
    }
    version = position->version;
  }

  // With no index, no position, or fewer than three vertices the list is empty, giving largest 0
  // and an empty 16-bit attribute.
  const uint32_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  // A geometry whose index refers to vertex 69999 exceeds 65535 and gets a 32-bit line index.
  std::shared_ptr<BaseBufferAttribute> attribute =
      largest <= 65535 ? lineIndex<terravox_gl::Uint16Array, Uint16BufferAttribute>(indices)
                       : lineIndex<terravox_gl::Uint32Array, Uint32BufferAttribute>(indices);
  // This stamp is what `getWireframeAttribute` compares with the index version to detect a newer
  // index.
  attribute->version = version;

  // The old line index's buffer is freed before its entry is replaced, so a rebuild does not leave
  // the old buffer behind.
  if (const Wireframe* previous = wireframeAttributes_.get(geometry)) attributes_.remove(*previous->attribute);
  wireframeAttributes_.set(geometry, Wireframe{std::move(attribute)});
}

}  // namespace terravox::engine
