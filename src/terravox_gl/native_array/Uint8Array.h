#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of unsigned bytes: texture pixels (RGBA) and byte attributes.
class Uint8Array final : public NativeTypedArray<uint8_t, Uint8Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Uint8Array(Uint8Array&&) noexcept = default;
  Uint8Array& operator=(Uint8Array&&) noexcept = default;

  std::string typeName() const override { return "Uint8Array"; }
};

extern template class NativeTypedArray<uint8_t, Uint8Array>;

}  // namespace terravox_gl
