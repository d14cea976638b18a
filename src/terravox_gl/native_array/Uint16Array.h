#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of unsigned 16-bit integers: index buffers whose indices stay below 65536.
class Uint16Array final : public NativeTypedArray<uint16_t, Uint16Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Uint16Array(Uint16Array&&) noexcept = default;
  Uint16Array& operator=(Uint16Array&&) noexcept = default;

  std::string typeName() const override { return "Uint16Array"; }
};

extern template class NativeTypedArray<uint16_t, Uint16Array>;

}  // namespace terravox_gl
