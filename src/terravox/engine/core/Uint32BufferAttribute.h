#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Uint32Array.h"

namespace terravox::engine {

// Attribute over unsigned 32-bit integers: index lists that reach past vertex 65535, and loaded model data.
class Uint32BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Uint32Array> {
 public:
  Uint32BufferAttribute(terravox_gl::Uint32Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
