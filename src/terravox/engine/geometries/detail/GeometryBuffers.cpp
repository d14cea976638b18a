/*
 * Turns a generator's double lists into geometry data: the index goes in as a span, and each
 * attribute list becomes a Float32Array inside a shared Float32BufferAttribute.
 */
#include "terravox/engine/geometries/detail/GeometryBuffers.h"

#include <memory>
#include <span>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine::detail {

void GeometryBuffers::applyTo(BufferGeometry& geometry) const {
  using terravox_gl::Float32Array;
  geometry.setIndex(std::span<const int64_t>(indices));
  // Three components per position and normal and two per uv, so the lists must hold 3, 3 and 2
  // values per vertex for the counts to agree.
  geometry.setAttribute("position", std::make_shared<Float32BufferAttribute>(Float32Array::from(vertices), 3));
  geometry.setAttribute("normal", std::make_shared<Float32BufferAttribute>(Float32Array::from(normals), 3));
  geometry.setAttribute("uv", std::make_shared<Float32BufferAttribute>(Float32Array::from(uvs), 2));
}

}  // namespace terravox::engine::detail
