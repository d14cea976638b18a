#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Int8Array.h"

namespace terravox::engine {

// Attribute over signed bytes: loaded (quantised) model data.
class Int8BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Int8Array> {
 public:
  Int8BufferAttribute(terravox_gl::Int8Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
