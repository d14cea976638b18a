#pragma once

#include <cstddef>
#include <span>

#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine::detail {

// Calls visit(x, y, z) with the first three components of items 0 .. count - 1 of the attribute, as doubles, in
// item order: what bounds computations read of positions. Float attributes (plain or interleaved) are read
// straight from their array, which holds every item below count; other kinds go through the checked readers,
// which throw std::out_of_range for items of fewer than three components.
template <typename Visit>
void forEachPoint(const BaseBufferAttribute& attribute, Visit&& visit) {
  const size_t count = attribute.count();
  const terravox_gl::NativeArray& array = attribute.array();
  if (array.isFloat() && attribute.itemSize() >= 3) {
    size_t stride = static_cast<size_t>(attribute.itemSize());
    size_t offset = 0;
    if (const auto* interleaved = dynamic_cast<const InterleavedBufferAttribute*>(&attribute)) {
      stride = static_cast<size_t>(interleaved->data()->stride());
      offset = static_cast<size_t>(interleaved->offset());
    }
    const std::span<const float> elements = static_cast<const terravox_gl::Float32Array&>(array).span();
    for (size_t i = 0; i < count; ++i) {
      const float* item = elements.data() + i * stride + offset;
      visit(static_cast<double>(item[0]), static_cast<double>(item[1]), static_cast<double>(item[2]));
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    visit(attribute.requireComponent(i, 0).toDouble(), attribute.requireComponent(i, 1).toDouble(),
          attribute.requireComponent(i, 2).toDouble());
  }
}

}  // namespace terravox::engine::detail
