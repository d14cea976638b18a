#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of 32-bit floats: vertex attributes, uniform and bone matrix arrays, morph targets, float textures.
class Float32Array final : public NativeTypedArray<float, Float32Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Float32Array(Float32Array&&) noexcept = default;
  Float32Array& operator=(Float32Array&&) noexcept = default;

  std::string typeName() const override { return "Float32Array"; }
};

extern template class NativeTypedArray<float, Float32Array>;

}  // namespace terravox_gl
