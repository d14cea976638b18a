#pragma once

#include "terravox/engine/core/detail/TypedBufferAttribute.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {

// Attribute over 32-bit floats: positions, normals, texture coordinates and every other float stream.
class Float32BufferAttribute final : public detail::TypedBufferAttribute<terravox_gl::Float32Array> {
 public:
  Float32BufferAttribute(terravox_gl::Float32Array array, int itemSize, bool normalized = false);
};

}  // namespace terravox::engine
