#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Int32Array.h"

namespace terravox::engine {

// Attribute over signed 32-bit integers: the face-index stream of the environment-map generator's planes.
class Int32BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Int32Array> {
 public:
  Int32BufferAttribute(terravox_gl::Int32Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
