#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of signed 16-bit integers: model accessor data.
class Int16Array final : public NativeTypedArray<int16_t, Int16Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Int16Array(Int16Array&&) noexcept = default;
  Int16Array& operator=(Int16Array&&) noexcept = default;

  std::string typeName() const override { return "Int16Array"; }
};

extern template class NativeTypedArray<int16_t, Int16Array>;

}  // namespace terravox_gl
