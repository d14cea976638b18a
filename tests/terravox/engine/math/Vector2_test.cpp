/*
 * Tests Vector2's in-place arithmetic, which returns the vector so calls can be chained, along
 * with calls that pass the vector itself as an operand. Results are compared through
 * expectSameDouble, including NaN and negative-zero expectations. floor must throw
 * std::invalid_argument on a non-finite component, array reads and writes must stay within bounds,
 * and both JSON forms are covered.
 */
#include "terravox/engine/math/Vector2.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "support/MathTestSupport.h"

namespace terravox::engine {
namespace {

using terravox_test::expectSameDouble;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

void expectSame(const Vector2& v, double x, double y) {
  expectSameDouble(v.x, x);
  expectSameDouble(v.y, y);
}

TEST(Vector2Test, ArithmeticAndAliasing) {
  expectSame(Vector2(), 0, 0);
  expectSame(Vector2(3), 3, 0);
  expectSame(Vector2(1, 2).addScalar(0.5), 1.5, 2.5);
  expectSame(Vector2(1, 2).multiply(Vector2(3, -4)), 3, -8);
  expectSame(Vector2(1, 2).addScaledVector(Vector2(2, 2), 0.25), 1.5, 2.5);
  // Negating 0 gives -0.0, which the expectation requires.
  expectSame(Vector2(1, 0).negate(), -1, -0.0);
  // inf times 0 is NaN in IEEE arithmetic.
  expectSame(Vector2(1, 0).multiplyScalar(inf), inf, nan);
  Vector2 v(1, 2);
  // Using v as both operands doubles (1, 2) to (2, 4); subtracting (1, 1) then gives (1, 3), and
  // add(v) doubles that to (2, 6).
  expectSame(v.addVectors(v, v), 2, 4);
  expectSame(v.subVectors(v, Vector2(1, 1)), 1, 3);
  expectSame(v.add(v), 2, 6);
  EXPECT_EQ(Vector2(2, 3).length(), std::sqrt(13.0));
  EXPECT_EQ(Vector2(5, 6).width(), 5);
  EXPECT_EQ(Vector2(5, 6).height(), 6);
}

TEST(Vector2Test, FloorKeepsDoublesAndRejectsNonFinite) {
  expectSame(Vector2(1.5, -0.5).floor(), 1.0, -1.0);
  expectSame(Vector2(1.7, -1.2).floor(), 1.0, -2.0);
  // 1e300 is already a whole number and must stay unchanged, and the sign of -0.0 must survive.
  expectSame(Vector2(1e300, -0.0).floor(), 1e300, -0.0);
  Vector2 v(2.5, nan);
  EXPECT_THROW(v.floor(), std::invalid_argument);
  // floor goes one component at a time, so a throw at y leaves x already floored.
  expectSame(v, 2, nan);  // the component before the bad one was floored
  EXPECT_THROW(Vector2(inf, 0).floor(), std::invalid_argument);
}

TEST(Vector2Test, ListsAndJson) {
  const Vector2 v(3, 4);
  EXPECT_EQ(v.toArray(), (std::vector<double>{3, 4}));
  std::vector<double> five{9, 9, 9, 0, 0};
  // Offset 3 writes only indices 3 and 4, leaving the leading 9s alone.
  v.toArray(five, 3);
  EXPECT_EQ(five, (std::vector<double>{9, 9, 9, 3, 4}));
  std::vector<double> shortList{0, 0};
  // Offset 1 needs index 2 of a two-element list, so the call throws and the list keeps its size.
  EXPECT_THROW(v.toArray(shortList, 1), std::out_of_range);
  EXPECT_EQ(shortList.size(), 2u);  // never grown

  EXPECT_EQ(v.toJSON(), (std::vector<double>{3.0, 4.0}));
  // toJson gives a ValueMap keyed x then y, holding doubles, alongside the plain list from toJSON.
  const platform::ValueMap json = v.toJson();
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(json.at("x").isDouble());
  EXPECT_EQ(json.at("x").asDouble(), 3.0);
  EXPECT_EQ(json.at("y").asDouble(), 4.0);

  const std::array<float, 3> floats{1, 2, 3};
  // Reads two floats starting at offset 1; offset 2 would need index 3 of a three-element array.
  expectSame(Vector2().fromArray(floats, 1), 2, 3);
  EXPECT_THROW(Vector2().fromArray(floats, 2), std::out_of_range);
}

}  // namespace
}  // namespace terravox::engine
