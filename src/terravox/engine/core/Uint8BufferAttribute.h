#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {

// Attribute over unsigned bytes: loaded model data such as skin indices and colours.
class Uint8BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Uint8Array> {
 public:
  Uint8BufferAttribute(terravox_gl::Uint8Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
