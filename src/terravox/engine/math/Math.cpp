/*
 * Number max and min that settle ties, signed zeros and NaN by operand kind, plus floor, sqrt and
 * log2 for Numbers.
 */
#include "terravox/engine/math/Math.h"

#include <cmath>

namespace terravox::engine {

Number Math::max(Number a, Number b) noexcept {
  if (a > b) return a;
  if (a < b) return b;
  // Equal, or NaN involved.
  if (b.isDouble()) {
    // Equal zeros: a + b is +0 unless both are -0.
    if (a.isDouble() && a.toDouble() == 0.0) return a.toDouble() + b.toDouble();
    if (b.isNaN()) return b;
    return a;
  }
  // max(-0.0, 0) returns the integer 0.
  if (b == 0 && a.isNegative()) return b;
  return a;
}

Number Math::min(Number a, Number b) noexcept {
  if (a > b) return b;
  if (a < b) return a;
  if (b.isDouble()) {
    if (a.isDouble() && a.toDouble() == 0.0) {
      const double x = a.toDouble();
      const double y = b.toDouble();
      // -0 when either zero is negative, NaN when b is NaN.
      return (x + y) * x * y;
    }
    if ((a == 0 && b.isNegative()) || b.isNaN()) return b;
    return a;
  }
  return a;
}

int64_t Math::floor(Number x) {
  // Integers return directly, without rounding through double.
  if (x.isInteger()) return x.toInt();
  return Number::doubleToInt(std::floor(x.toDouble()));
}

int64_t Math::ceil(double x) {
  return Number::doubleToInt(std::ceil(x));
}

double Math::sqrt(Number x) noexcept {
  return std::sqrt(x.toDouble());
}

double Math::log2(Number x) noexcept {
  return std::log(x.toDouble()) / LN2;
}

}  // namespace terravox::engine
