/*
 * Carries out Number's arithmetic, comparisons and conversions. When both operands are integers,
 * the operation stays in wrapping 64-bit integer arithmetic. When either operand is a double, the
 * operation is done in double. Printing and conversion to platform::Value keep the number's kind.
 * doubleToInt is the only path that turns a double back into an integer.
 */
#include "terravox/engine/math/Number.h"

#include <cmath>
#include <stdexcept>

namespace terravox::engine {

namespace {

// Integer arithmetic through unsigned values, so that overflow wraps instead of being undefined.
int64_t wrap(uint64_t value) {
  // Conversion to int64_t takes the value modulo 2^64, so INT64_MAX + 1 comes back as INT64_MIN
  // instead of overflowing.
  return static_cast<int64_t>(value);
}

}  // namespace

bool Number::isNaN() const noexcept {
  return !isInteger_ && std::isnan(double_);
}

bool Number::isNegative() const noexcept {
  if (isInteger_) return integer_ < 0;
  return std::signbit(double_) && !std::isnan(double_);
}

Number Number::abs() const noexcept {
  if (isInteger_) return integer_ < 0 ? -*this : *this;
  return std::fabs(double_);
}

Number Number::operator-() const noexcept {
  // Subtracting from zero in unsigned arithmetic: INT64_MIN has no positive counterpart and
  // negates to itself.
  if (isInteger_) return wrap(uint64_t{0} - static_cast<uint64_t>(integer_));
  return -double_;
}

Number operator+(Number a, Number b) noexcept {
  if (a.isInteger_ && b.isInteger_) {
    return wrap(static_cast<uint64_t>(a.integer_) + static_cast<uint64_t>(b.integer_));
  }
  // In a mixed pair the integer is converted to double, so integers beyond 2^53 can lose their low
  // bits: 2^53 + 1 becomes 2^53.
  return a.toDouble() + b.toDouble();
}

Number operator-(Number a, Number b) noexcept {
  if (a.isInteger_ && b.isInteger_) {
    return wrap(static_cast<uint64_t>(a.integer_) - static_cast<uint64_t>(b.integer_));
  }
  return a.toDouble() - b.toDouble();
}

Number operator*(Number a, Number b) noexcept {
  if (a.isInteger_ && b.isInteger_) {
    return wrap(static_cast<uint64_t>(a.integer_) * static_cast<uint64_t>(b.integer_));
  }
  return a.toDouble() * b.toDouble();
}

bool operator==(Number a, Number b) noexcept {
  if (a.isInteger_ && b.isInteger_) return a.integer_ == b.integer_;
  // A mixed comparison goes through doubles, so the integer 2^53 + 1 compares equal to the double
  // 2^53.
  return a.toDouble() == b.toDouble();
}

bool operator<(Number a, Number b) noexcept {
  if (a.isInteger_ && b.isInteger_) return a.integer_ < b.integer_;
  return a.toDouble() < b.toDouble();
}

std::string Number::toString() const {
  return isInteger_ ? std::to_string(integer_) : platform::formatDouble(double_);
}

platform::Value Number::toValue() const {
  return isInteger_ ? platform::Value(integer_) : platform::Value(double_);
}

int64_t Number::doubleToInt(double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("Unsupported operation: " + platform::formatDouble(value));
  // 2^63 is exactly representable; everything at or beyond it (or below -2^63) is outside the integer range.
  constexpr double limit = 9223372036854775808.0;
  if (value >= limit) return INT64_MAX;
  if (value < -limit) return INT64_MIN;
  // The cast truncates toward zero, so -3.7 gives -3. A value such as 1e19 has already returned
  // INT64_MAX above.
  return static_cast<int64_t>(value);
}

}  // namespace terravox::engine
