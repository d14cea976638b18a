#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of signed 32-bit integers: integer attributes such as face indices.
class Int32Array final : public NativeTypedArray<int32_t, Int32Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Int32Array(Int32Array&&) noexcept = default;
  Int32Array& operator=(Int32Array&&) noexcept = default;

  std::string typeName() const override { return "Int32Array"; }
};

extern template class NativeTypedArray<int32_t, Int32Array>;

}  // namespace terravox_gl
