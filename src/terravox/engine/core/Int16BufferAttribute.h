#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Int16Array.h"

namespace terravox::engine {

// Attribute over signed 16-bit integers: loaded (quantised) model data.
class Int16BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Int16Array> {
 public:
  Int16BufferAttribute(terravox_gl::Int16Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
