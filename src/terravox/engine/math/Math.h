#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

#include "terravox/engine/math/Number.h"

namespace terravox::engine {

template <typename T>
concept NumberLike = std::same_as<T, Number> || std::floating_point<T> ||(std::integral<T> && !std::same_as<T, bool>);

// The engine's scalar helpers: minimum, maximum, floor, ceiling, square root, absolute value and base-2 logarithm,
// with the constants Infinity and LN2. The renderer, bounding volumes, textures, morph targets and geometry
// generators call them. A result that is one of the operands keeps that operand's kind (integer or double), and
// max/min order signed zeros and propagate NaN the way the scripting model's own max/min do. With two doubles
// the double overloads are used, which give the same values without the kind bookkeeping.
class Math {
 public:
  Math() = delete;

  static constexpr double LN2 = 0.6931471805599453;
  // The largest finite double, used as an unbounded extent; it is not an IEEE infinity.
  static constexpr double Infinity = 1.7976931348623157e308;

  static Number max(Number a, Number b) noexcept;
  static Number min(Number a, Number b) noexcept;
  static double max(double a, double b) noexcept {
    if (a > b) return a;
    if (a < b) return b;
    if (a == 0.0) return a + b;  // signed zeros: +0 unless both are -0; NaN when b is NaN
    return std::isnan(b) ? b : a;
  }
  static double min(double a, double b) noexcept {
    if (a > b) return b;
    if (a < b) return a;
    if (a == 0.0) return (a + b) * a * b;  // signed zeros: -0 when either is -0; NaN when b is NaN
    return std::isnan(b) ? b : a;
  }
  // Mixed operand kinds go through Number, so that an integer operand keeps its kind in the result.
  template <NumberLike A, NumberLike B>
  requires(!(std::floating_point<A> && std::floating_point<B>)) static Number max(A a, B b) noexcept {
    return max(Number(a), Number(b));
  }
  template <NumberLike A, NumberLike B>
  requires(!(std::floating_point<A> && std::floating_point<B>)) static Number min(A a, B b) noexcept {
    return min(Number(a), Number(b));
  }
  static double min3(double a, double b, double c) noexcept { return min(min(a, b), c); }
  template <NumberLike A, NumberLike B, NumberLike C>
  requires(!(std::floating_point<A> && std::floating_point<B> && std::floating_point<C>)) static Number
      min3(A a, B b, C c) noexcept {
    return min(min(Number(a), Number(b)), Number(c));
  }

  // Largest integer not above x; throws std::invalid_argument for NaN and infinities.
  static int64_t floor(Number x);
  // Smallest integer not below x; throws std::invalid_argument for NaN and infinities.
  static int64_t ceil(double x);
  static Number abs(Number x) noexcept { return x.abs(); }
  static double abs(double x) noexcept { return std::fabs(x); }
  template <std::integral T>
  requires(!std::same_as<T, bool>) static Number abs(T x) noexcept { return Number(x).abs(); }
  static double sqrt(Number x) noexcept;
  // ln(x) / LN2, which is not exact for every power of two (2^29 gives 29.000000000000004).
  static double log2(Number x) noexcept;
};

}  // namespace terravox::engine
