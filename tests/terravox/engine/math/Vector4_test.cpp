/*
 * Checks Vector4, whose components are Number values that keep whether they are an integer or a
 * double. Each expected value is written as an int or a double literal to state the kind that
 * operation should produce. The cases cover arithmetic, flooring of scaled viewports, queries and
 * equality, checked component access, list and JSON conversion, and matrix products compared with
 * glm. Most error cases also check which components were already written before the throw.
 */
#include "terravox/engine/math/Vector4.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"

namespace terravox::engine {
namespace {

using terravox_test::expectSameNumber;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Compares x, y, z and w in that order with expectSameNumber.
void expectSame(const Vector4& v, Number x, Number y, Number z, Number w) {
  expectSameNumber(v.x, x);
  expectSameNumber(v.y, y);
  expectSameNumber(v.z, z);
  expectSameNumber(v.w, w);
}

TEST(Vector4Test, ComponentsKeepTheirKind) {
  expectSame(Vector4(), 0, 0, 0, 0);
  expectSame(Vector4(1, 2.5), 1, 2.5, 0, 0);
  expectSame(Vector4().set(1, 2.0, 3, 4.5), 1, 2.0, 3, 4.5);
  // Adding the double 1.0 turns only y into a double; the other sums stay integers.
  expectSame(Vector4(1, 2, 3, 4).add(Vector4(1, 1.0, 1, 1)), 2, 3.0, 4, 5);
  expectSame(Vector4(1, 2, 3, 4).multiplyScalar(2), 2, 4, 6, 8);
  // An integer scale keeps integer components, while 0.5 makes every component a double, even 2 *
  // 0.5.
  expectSame(Vector4(1, 2, 3, 4).multiplyScalar(0.5), 0.5, 1.0, 1.5, 2.0);
  // Division gives doubles even when it is exact.
  expectSame(Vector4(2, 4, 6, 8).divideScalar(2), 1.0, 2.0, 3.0, 4.0);
  expectSame(Vector4(1, -2, 0.0, 3.5).negate(), -1, 2, -0.0, -3.5);
  expectSame(Vector4(1, 2, 3, 4).clone(), 1, 2, 3, 4);
  Vector4 v(1, 2, 3, 4);
  expectSame(v.addVectors(v, v), 2, 4, 6, 8);
  expectSame(v.subVectors(v, Vector4(1, 1, 1, 1)), 1, 3, 5, 7);
  // width and height read z and w, which are the viewport's size.
  expectSameNumber(Vector4(0, 0, 1440, 900).width(), 1440);
  expectSameNumber(Vector4(0, 0, 1440, 900).height(), 900);
}

TEST(Vector4Test, ScaledViewportFloorsToIntegers) {
  // 1440 * 1.25 = 1800 and 900 * 1.25 = 1125, which floor to themselves.
  expectSame(Vector4(0, 0, 1440, 900).multiplyScalar(1.25).floor(), 0, 0, 1800, 1125);
  expectSame(Vector4(0.0, 0.0, 1439.6, 899.5).floor(), 0, 0, 1439, 899);
  // floor rounds toward negative infinity, so -0.5 becomes -1.
  expectSame(Vector4(-0.5, 7, 2, 3).floor(), -1, 7, 2, 3);
  Vector4 bad(1.5, nan, 2.5, 3);
  EXPECT_THROW(bad.floor(), std::invalid_argument);
  // Flooring stops at the NaN in y: x has already become 1, and z and w are left unfloored.
  expectSame(bad, 1, nan, 2.5, 3);
}

TEST(Vector4Test, QueriesAndEquality) {
  // 5 + 12 + 21 + 32 = 70 stays an integer, and a 0.5 factor makes the dot product a double.
  expectSameNumber(Vector4(1, 2, 3, 4).dot(Vector4(5, 6, 7, 8)), 70);
  expectSameNumber(Vector4(1, 2, 3, 4).dot(Vector4(0.5, 0, 0, 0)), 0.5);
  expectSameNumber(Vector4(-1, 2, -3, 0.5).manhattanLength(), 6.5);
  expectSameNumber(Vector4(-1, 2, -3, 4).manhattanLength(), 10);
  // sqrt(1 + 4 + 4 + 16) = 5.
  EXPECT_EQ(Vector4(1, 2, 2, 4).length(), 5.0);
  // equals compares values, so integers match doubles of the same value, but NaN never equals
  // itself.
  EXPECT_TRUE(Vector4(1, 2, 3, 4).equals(Vector4(1.0, 2.0, 3.0, 4.0)));
  EXPECT_FALSE(Vector4(1, 2, 3, 4).equals(Vector4(1, 2, 3, 5)));
  const Vector4 withNaN(nan, 0, 0, 0);
  EXPECT_FALSE(withNaN.equals(withNaN));
}

TEST(Vector4Test, GetComponentChecksTheIndex) {
  const Vector4 v(1, 2, 3, 4);
  expectSameNumber(v.getComponent(0), 1);
  expectSameNumber(v.getComponent(3), 4);
  // The index is a signed int64_t, so -1 reaches the range check, and the message quotes the index
  // as given.
  for (int64_t index : {4, -1}) {
    try {
      v.getComponent(index);
      ADD_FAILURE() << "no error for " << index;
    } catch (const std::out_of_range& error) {
      EXPECT_EQ(std::string(error.what()), "index is out of range: " + std::to_string(index));
    }
  }
}

TEST(Vector4Test, ListsKeepKinds) {
  const std::vector<Number> numbers{9, 1, 2.5, 3, 4};
  expectSame(Vector4().fromArray(numbers, 1), 1, 2.5, 3, 4);
  // Offset 2 needs indices 2 to 5 in a list of five.
  EXPECT_THROW(Vector4().fromArray(numbers, 2), std::out_of_range);
  const std::array<float, 4> floats{1, 2, 3, 4};
  expectSame(Vector4().fromArray(floats), 1.0, 2.0, 3.0, 4.0);

  std::vector<Number> target(6, Number(0));
  // Writes indices 2 to 5 and leaves index 1 at 0.
  Vector4(1, 2.5, 3, 4).toArray(target, 2);
  expectSameNumber(target[1], 0);
  expectSameNumber(target[2], 1);
  expectSameNumber(target[3], 2.5);
  expectSameNumber(target[5], 4);
  std::vector<double> shortList(3);
  // Three entries are too few for four components.
  EXPECT_THROW(Vector4().toArray(shortList), std::out_of_range);

  const std::vector<Number> json = Vector4().toJSON();
  ASSERT_EQ(json.size(), 4u);
  for (const Number& n : json) expectSameNumber(n, 0);
  // The map's keys follow x, y, z, w order and keep each component's kind.
  const platform::ValueMap map = Vector4(1, 2.5, 3, 4).toJson();
  EXPECT_EQ(map.keys(), (std::vector<std::string>{"x", "y", "z", "w"}));
  EXPECT_TRUE(map.at("x").isInt());
  EXPECT_TRUE(map.at("y").isDouble());
}

TEST(Vector4Test, ApplyMatrix4GivesDoublesAndMatchesGlm) {
  // Even with a default matrix and integer input, the product gives doubles.
  expectSame(Vector4(1, 2, 3, 4).applyMatrix4(Matrix4()), 1.0, 2.0, 3.0, 4.0);
  terravox_test::RandomSource random(4);
  for (int i = 0; i < 50; ++i) {
    const Matrix4 m = random.wellConditionedMatrix();
    // All four components are random and there is no divide by w: the result is the plain
    // matrix-vector product.
    const glm::dvec4 p(random.uniform(-5, 5), random.uniform(-5, 5), random.uniform(-5, 5), random.uniform(-5, 5));
    const glm::dvec4 expected = terravox_test::toGlm(m) * p;
    Vector4 v(p.x, p.y, p.z, p.w);
    v.applyMatrix4(m);
    EXPECT_NEAR(v.x.toDouble(), expected.x, 1e-12);
    EXPECT_NEAR(v.y.toDouble(), expected.y, 1e-12);
    EXPECT_NEAR(v.z.toDouble(), expected.z, 1e-12);
    EXPECT_NEAR(v.w.toDouble(), expected.w, 1e-12);
  }
}

}  // namespace
}  // namespace terravox::engine
