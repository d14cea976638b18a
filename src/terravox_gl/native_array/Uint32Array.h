#pragma once

#include <cstdint>
#include <string>

#include "terravox_gl/native_array/NativeTypedArray.h"

namespace terravox_gl {

// Native array of unsigned 32-bit integers: index buffers with larger indices.
class Uint32Array final : public NativeTypedArray<uint32_t, Uint32Array> {
 public:
  using NativeTypedArray::NativeTypedArray;
  Uint32Array(Uint32Array&&) noexcept = default;
  Uint32Array& operator=(Uint32Array&&) noexcept = default;

  std::string typeName() const override { return "Uint32Array"; }
};

extern template class NativeTypedArray<uint32_t, Uint32Array>;

}  // namespace terravox_gl
