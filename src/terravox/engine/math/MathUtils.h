#pragma once

#include <string>

#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

// Angle conversion, clamping, the next power of two and object identifiers. Cameras convert their field of view
// with DEG2RAD, Euler angles clamp a matrix entry before its arc sine, skeletons size their bone texture with
// ceilPowerOfTwo, and every object, geometry, material and texture takes its uuid from generateUUID.
class MathUtils {
 public:
  MathUtils() = delete;

  static constexpr double DEG2RAD = 0.017453292519943295;
  static constexpr double RAD2DEG = 57.29577951308232;

  // One multiplication by the stored constant each, so results match that constant to the last bit.
  static double degToRad(double degrees) noexcept { return degrees * DEG2RAD; }
  static double radToDeg(double radians) noexcept { return radians * RAD2DEG; }

  // Math.max of min and Math.min of value and max: NaN stays NaN, and a bound that wins keeps its kind.
  static double clamp(double value, double min, double max) noexcept { return Math::max(min, Math::min(value, max)); }
  template <NumberLike V, NumberLike L, NumberLike H>
  requires(!(std::floating_point<V> && std::floating_point<L> && std::floating_point<H>)) static Number
      clamp(V value, L min, H max) noexcept {
    return Math::max(Number(min), Math::min(Number(value), Number(max)));
  }

  // 2 raised to the ceiling of ln(value) / LN2. Throws std::invalid_argument for a value of 0 or below, NaN or
  // infinity, which have no finite logarithm.
  static double ceilPowerOfTwo(double value);

  // A new random version-4 UUID in lower case.
  static std::string generateUUID();
};

}  // namespace terravox::engine
