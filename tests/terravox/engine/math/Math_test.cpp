/*
 * Checks the engine's scalar math against exact expectations. The tests cover the Number type,
 * which keeps either an integer or a double kind; Math's max, min, min3, abs, floor, ceil, log2
 * and sqrt; and MathUtils' clamp, angle conversion and power-of-two rounding. Cases that depend on
 * kind or on the sign of zero use expectSameNumber and expectSameDouble from the test support.
 * Plain EXPECT_EQ is used where only the value matters. Each test builds its own inputs, so no
 * state passes between tests.
 */
#include "terravox/engine/math/Math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {
namespace {

using terravox_test::expectSameDouble;
using terravox_test::expectSameNumber;

// Quiet NaN and infinity serve as inputs and as expected values. Every NaN case expects NaN to
// come through rather than the other operand.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One row of the max/min table. Each operand and expected result is a Number, so a row can mix the
// integer and double kinds.
struct MaxMinCase {
  Number a;
  Number b;
  Number max;
  Number min;
};

TEST(MathTest, MaxAndMinFollowKindSignedZeroAndNaNRules) {
  // The rows fall into four groups. With signed zeros, max gives +0.0 and min gives -0.0 in either
  // order. With equal values of mixed kind, the first operand is returned. A NaN in either place
  // wins over any number. The last group is the two infinities.
  const MaxMinCase cases[] = {
      {-0.0, 0.0, 0.0, -0.0}, {0.0, -0.0, 0.0, -0.0}, {-0.0, -0.0, -0.0, -0.0}, {0.0, 0.0, 0.0, 0.0},
      {2, 3.5, 3.5, 2},       {3.5, 2, 3.5, 2},       {2, 2.0, 2, 2},  // equal: the integer first operand is kept
      {2.0, 2, 2.0, 2.0},                                              // equal: the double first operand is kept
      {3, 5, 5, 3},           {nan, 1, nan, nan},     {1, nan, nan, nan},       {nan, 0, nan, nan},
      {0.0, nan, nan, nan},   {nan, nan, nan, nan},   {-0.0, 0, 0, -0.0},  // integer zero against -0.0
      {0, -0.0, 0, -0.0},     {0, 0.0, 0, 0},         {-inf, inf, inf, -inf},
  };
  for (const MaxMinCase& c : cases) {
    // The trace tags each operand with i or d, so a failing row names the kinds it mixed.
    SCOPED_TRACE(c.a.toString() + (c.a.isInteger() ? "i" : "d") + ", " + c.b.toString() +
                 (c.b.isInteger() ? "i" : "d"));
    expectSameNumber(Math::max(c.a, c.b), c.max);
    expectSameNumber(Math::min(c.a, c.b), c.min);
    // Rows with an integer operand are skipped here, since converting them to double would drop
    // the kind that the Number results depend on.
    if (c.a.isDouble() && c.b.isDouble()) {
      // The double overloads must give the very same results.
      expectSameDouble(Math::max(c.a.toDouble(), c.b.toDouble()), c.max.toDouble());
      expectSameDouble(Math::min(c.a.toDouble(), c.b.toDouble()), c.min.toDouble());
    }
  }
}

TEST(MathTest, MixedArgumentsChooseTheKindKeepingOverload) {
  // A call mixing an int and a double literal resolves to the Number overload, so the result keeps
  // the winning operand's kind. Here 3.5 stays a double, and min(2, 2.0) keeps the integer 2.
  expectSameNumber(Math::max(2, 3.5), 3.5);
  expectSameNumber(Math::min(2, 2.0), 2);
  expectSameNumber(Math::min3(4, 2, 3), 2);
  // A NaN as the third argument of min3 makes the result NaN.
  expectSameNumber(Math::min3(1, 5, nan), nan);
  expectSameDouble(Math::min3(4.0, 2.0, 3.0), 2.0);
  expectSameNumber(Math::abs(-3), 3);
  expectSameDouble(Math::abs(-2.5), 2.5);
  // abs of -0.0 gives +0.0, not -0.0.
  expectSameDouble(Math::abs(-0.0), 0.0);
}

TEST(MathTest, ClampKeepsTheWinningBoundsKind) {
  // With integer bounds, a clamped value comes back as the bound's integer (1.5 becomes the
  // integer 1). A value inside the bounds stays a double (0.25), and NaN passes through unclamped.
  expectSameNumber(MathUtils::clamp(1.5, -1, 1), 1);
  expectSameNumber(MathUtils::clamp(-2.0, -1, 1), -1);
  expectSameNumber(MathUtils::clamp(0.25, 0, 1), 0.25);
  expectSameNumber(MathUtils::clamp(nan, 0, 1), nan);
  expectSameDouble(MathUtils::clamp(1.5, -1.0, 1.0), 1.0);
  expectSameDouble(MathUtils::clamp(nan, -1.0, 1.0), nan);
  // -0.0 lies inside [-1, 1] and comes back with its sign.
  expectSameDouble(MathUtils::clamp(-0.0, -1.0, 1.0), -0.0);
}

TEST(MathTest, FloorAndCeilGiveIntegersAndRejectNonFiniteValues) {
  // Results compare against integers. floor(-1.5) is -2 and ceil(-1.5) is -1, so rounding goes
  // toward minus and plus infinity, not toward zero.
  EXPECT_EQ(Math::floor(-1.5), -2);
  EXPECT_EQ(Math::ceil(-1.5), -1);
  EXPECT_EQ(Math::floor(7), 7);
  EXPECT_EQ(Math::floor(INT64_MIN), INT64_MIN);
  // Beyond the integer range the result saturates rather than overflowing.
  EXPECT_EQ(Math::floor(1e300), INT64_MAX);
  EXPECT_EQ(Math::ceil(-1e300), INT64_MIN);
  // -2^63 is exact as a double and converts to INT64_MIN itself.
  EXPECT_EQ(Math::floor(-9223372036854775808.0), INT64_MIN);
  for (double bad : {nan, inf, -inf}) {
    EXPECT_THROW(Math::floor(bad), std::invalid_argument);
    EXPECT_THROW(Math::ceil(bad), std::invalid_argument);
  }
  // The message for infinity is pinned exactly, word for word.
  try {
    Math::floor(inf);
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Unsupported operation: Infinity");
  }
}

TEST(MathTest, LogarithmAndSquareRootFollowIeee) {
  // log2 of zero gives minus infinity and of a negative number gives NaN, the IEEE results. floor
  // and ceil throw instead.
  EXPECT_EQ(Math::log2(1024), 10.0);
  EXPECT_EQ(Math::log2(0), -inf);
  EXPECT_TRUE(std::isnan(Math::log2(-1)));
  // ln(x) / LN2 is not exact for every power of two.
  EXPECT_EQ(Math::log2(std::ldexp(1.0, 29)), 29.000000000000004);
  EXPECT_EQ(Math::sqrt(4), 2.0);
  EXPECT_TRUE(std::isnan(Math::sqrt(-1.0)));
}

TEST(MathTest, InfinityIsTheLargestFiniteDouble) {
  // Math::Infinity is DBL_MAX, not a true infinity, yet doubling or adding it overflows to
  // infinity. Infinity - Infinity is 0, where true infinities would give NaN.
  EXPECT_EQ(Math::Infinity, DBL_MAX);
  EXPECT_EQ(std::nextafter(Math::Infinity, inf), inf);  // no finite double lies above it
  EXPECT_EQ(Math::Infinity * 2, inf);
  EXPECT_EQ(Math::Infinity + Math::Infinity, inf);
  EXPECT_EQ(Math::Infinity - Math::Infinity, 0.0);
  EXPECT_EQ(Math::LN2, std::log(2.0));
}

TEST(MathUtilsTest, AngleConversionsUseTheStoredConstants) {
  // 180 degrees gives the double nearest pi and 1 radian gives 180/pi rounded. Both are checked
  // with exact equality.
  EXPECT_EQ(MathUtils::degToRad(180), 3.141592653589793);
  EXPECT_EQ(MathUtils::radToDeg(1), 57.29577951308232);
  EXPECT_EQ(MathUtils::DEG2RAD, M_PI / 180);
  EXPECT_EQ(MathUtils::RAD2DEG, 180 / M_PI);
}

TEST(MathUtilsTest, CeilPowerOfTwo) {
  const struct {
    double value;
    double expected;
  } cases[] = {
      {5, 8.0},
      {8, 8.0},
      {1, 1.0},
      {0.3, 0.5},
      {3, 4.0},
      {1e-300, std::ldexp(1.0, -996)},
      {std::ldexp(1.0, 28), std::ldexp(1.0, 28)},
      // The logarithm quotient of 2^29 is slightly above 29.
      {std::ldexp(1.0, 29), std::ldexp(1.0, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(MathUtils::ceilPowerOfTwo(c.value), c.expected) << c.value;
  // Zero, negatives, NaN and infinity are rejected with invalid_argument.
  for (double bad : {0.0, -1.0, nan, inf}) EXPECT_THROW(MathUtils::ceilPowerOfTwo(bad), std::invalid_argument) << bad;
}

TEST(NumberTest, ArithmeticKeepsIntegersAndWrapsOnOverflow) {
  // Integer-kind arithmetic stays integer (2 + 3 is the integer 5). Any double operand makes the
  // result a double (2 * 1.5 is 3.0).
  expectSameNumber(Number(2) + Number(3), 5);
  expectSameNumber(Number(2) * Number(1.5), 3.0);
  expectSameNumber(Number(7) - Number(10), -3);
  expectSameNumber(-Number(4), -4);
  expectSameNumber(-Number(0.0), -0.0);
  // Integer overflow wraps in two's complement: INT64_MAX + 1 is INT64_MIN. Multiplying INT64_MIN
  // by -1, negating it or taking its abs gives INT64_MIN back.
  expectSameNumber(Number(INT64_MAX) + Number(1), INT64_MIN);
  expectSameNumber(Number(INT64_MIN) * Number(-1), INT64_MIN);
  expectSameNumber(-Number(INT64_MIN), INT64_MIN);
  expectSameNumber(Number(INT64_MIN).abs(), INT64_MIN);
  // Division gives a double even for integer operands, so 1 / 2 is 0.5.
  EXPECT_EQ(Number(1) / Number(2), 0.5);
  // Equality compares values across kinds, so 1 equals 1.0. NaN equals nothing, not even itself.
  EXPECT_TRUE(Number(1) == Number(1.0));
  EXPECT_FALSE(Number(nan) == Number(nan));
  EXPECT_TRUE(Number(2) < Number(2.5));
  // toString keeps the kind visible: an integer prints with no decimal point, a double with .0.
  EXPECT_EQ(Number(12).toString(), "12");
  EXPECT_EQ(Number(12.0).toString(), "12.0");
  // toInt truncates toward zero, so -2.7 becomes -2, and it refuses NaN.
  EXPECT_EQ(Number(-2.7).toInt(), -2);
  EXPECT_THROW(Number(nan).toInt(), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
