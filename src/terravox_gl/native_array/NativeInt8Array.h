#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of signed bytes as the plain native kind: what cloning an Int8Array gives.
class NativeInt8Array final : public NativeTypedArray<int8_t, NativeInt8Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  NativeInt8Array(NativeInt8Array&&) noexcept = default;
  NativeInt8Array& operator=(NativeInt8Array&&) noexcept = default;

  std::string typeName() const override { return "NativeInt8Array"; }
};

extern template class NativeTypedArray<int8_t, NativeInt8Array>;

}  // namespace terravox_gl
