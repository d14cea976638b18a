#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace terravox_gl::detail {

// The nearest 32-bit float by the IEEE rule (ties to even), with magnitudes beyond the float range giving
// infinity. Written out because a C++ conversion of an out-of-range double is undefined.
inline float toFloat32(double value) {
  // Halfway between the largest float and 2^128: from here on IEEE rounding gives infinity.
  constexpr double overflowEdge = 0x1.ffffffp127;
  if (std::isfinite(value) && std::fabs(value) >= overflowEdge) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// The low bits of an integer as the element type (two's complement wrap, never a clamp).
template <typename Element>
Element wrapInteger(int64_t value) {
  static_assert(std::is_integral_v<Element>);
  return static_cast<Element>(static_cast<uint64_t>(value));
}

}  // namespace terravox_gl::detail
