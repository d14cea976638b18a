#pragma once

#include <algorithm>
#include <cmath>

namespace kelvara3d::detail {

// A health (the player's or a character's) kept within 0..1. A value within 1e-9 of 0 is 0: blows that sum to
// the whole health leave a rounding remainder such as 5.55e-17, which must not count as still alive.
inline double clampHealth(double value) {
  constexpr double epsilon = 1e-9;
  if (std::abs(value) < epsilon) return 0.0;
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace kelvara3d::detail
