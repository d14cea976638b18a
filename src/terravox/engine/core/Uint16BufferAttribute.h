#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Uint16Array.h"

namespace terravox::engine {

// Attribute over unsigned 16-bit integers: index lists up to vertex 65535, and loaded model data.
class Uint16BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Uint16Array> {
 public:
  Uint16BufferAttribute(terravox_gl::Uint16Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
