#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeInt8Array.h"
#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of signed bytes: model accessor data. Its clone is a NativeInt8Array (same values, own memory).
class Int8Array final : public NativeTypedArray<int8_t, Int8Array, NativeInt8Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Int8Array(Int8Array&&) noexcept = default;
  Int8Array& operator=(Int8Array&&) noexcept = default;

  std::string typeName() const override { return "Int8Array"; }
};

extern template class NativeTypedArray<int8_t, Int8Array, NativeInt8Array>;

}  // namespace terravox_gl
