#pragma once

#include <concepts>
#include <cstdint>
#include <string>

#include "platform/Value.h"

namespace terravox::engine {

// A number that is either a 64-bit integer or a double and remembers which. The math library uses it where the
// kind of a number shows in results: the components of Vector4 (viewports and scissor rectangles stay integral)
// and the Math helpers whose result is one of their operands. Integer arithmetic wraps around on overflow, as
// 64-bit integers do in the scripting model the engine follows; anything involving a double gives a double.
class Number {
 public:
  constexpr Number() noexcept : integer_(0), isInteger_(true) {}
  template <typename T>
  requires std::integral<T> &&(!std::same_as<T, bool>)constexpr Number(T value) noexcept
      : integer_(static_cast<int64_t>(value)), isInteger_(true) {}
  template <std::floating_point T>
  constexpr Number(T value) noexcept : double_(static_cast<double>(value)), isInteger_(false) {}

  constexpr bool isInteger() const noexcept { return isInteger_; }
  constexpr bool isDouble() const noexcept { return !isInteger_; }
  constexpr double toDouble() const noexcept { return isInteger_ ? static_cast<double>(integer_) : double_; }
  // The integer value, truncated toward zero for a double; throws std::invalid_argument for NaN or an infinity.
  int64_t toInt() const { return isInteger_ ? integer_ : doubleToInt(double_); }
  bool isNaN() const noexcept;
  // True for negative values and for -0.0 (not for NaN).
  bool isNegative() const noexcept;

  Number abs() const noexcept;
  Number operator-() const noexcept;
  friend Number operator+(Number a, Number b) noexcept;
  friend Number operator-(Number a, Number b) noexcept;
  friend Number operator*(Number a, Number b) noexcept;
  // Division always gives a double.
  friend double operator/(Number a, Number b) noexcept { return a.toDouble() / b.toDouble(); }

  // Comparisons are by value: the integer 1 equals the double 1.0, and NaN equals nothing.
  friend bool operator==(Number a, Number b) noexcept;
  friend bool operator<(Number a, Number b) noexcept;
  friend bool operator>(Number a, Number b) noexcept { return b < a; }
  friend bool operator<=(Number a, Number b) noexcept { return a < b || a == b; }
  friend bool operator>=(Number a, Number b) noexcept { return b < a || a == b; }

  // The number as the engine prints it: integers in decimal, doubles as platform::formatDouble writes them.
  std::string toString() const;
  platform::Value toValue() const;

  // Truncates toward zero. NaN and the infinities have no integer value and throw std::invalid_argument;
  // finite values beyond the 64-bit range saturate to its ends.
  static int64_t doubleToInt(double value);

 private:
  union {
    int64_t integer_;
    double double_;
  };
  bool isInteger_;
};

}  // namespace terravox::engine
