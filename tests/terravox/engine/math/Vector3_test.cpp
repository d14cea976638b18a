/*
 * Checks Vector3 construction, IEEE results on degenerate input, NaN and signed-zero handling in
 * min and max, calls whose argument is also the receiver, array conversion, setting by name, and
 * transforms compared against glm. Each expectation is checked through the local expectSame
 * helper, one component at a time. NaN and -0.0 appear as expected values wherever a case is
 * defined by IEEE arithmetic rather than by a special case. The transform cases draw 100 random
 * matrices, points and quaternions from the test support's RandomSource and compare against glm
 * doubles within 1e-12.
 */
#include "terravox/engine/math/Vector3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {
namespace {

using terravox_test::expectSameDouble;
using terravox_test::expectVectorNear;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Compares x, y and z in that order, so a failure message names the component that differs.
void expectSame(const Vector3& v, double x, double y, double z) {
  expectSameDouble(v.x, x);
  expectSameDouble(v.y, y);
  expectSameDouble(v.z, z);
}

TEST(Vector3Test, ConstructionSetAndCopy) {
  expectSame(Vector3(), 0, 0, 0);
  // A single argument sets only x; y and z keep their zero defaults.
  expectSame(Vector3(1), 1, 0, 0);
  // Two arguments to set change x and y and leave z at 3.
  expectSame(Vector3(1, 2, 3).set(4, 5), 4, 5, 3);
  // Copying from a Vector2 takes x and y and keeps z; copying from a Vector4 drops w.
  expectSame(Vector3(1, 2, 3).copy(Vector2(7, 8)), 7, 8, 3);
  expectSame(Vector3(1, 2, 3).copy(Vector4(7, 8, 9, 10)), 7, 8, 3);
  Vector3 original(1, 2, 3);
  // The clone is independent, so editing it leaves the original's x at 1.
  Vector3 copy = original.clone();
  copy.x = 9;
  EXPECT_EQ(original.x, 1);
  EXPECT_EQ(copy.x, 9);
  EXPECT_EQ(Vector3::type, "Vector3");
}

TEST(Vector3Test, DegenerateInputFollowsIeee) {
  // A zero vector is not special-cased: dividing each component by length 0 gives 0 / 0, which is
  // NaN.
  expectSame(Vector3(0, 0, 0).normalize(), nan, nan, nan);
  expectVectorNear(Vector3(0, 3, 4).normalize(), 0, 0.6, 0.8, 1e-15);
  // Dividing by 0 gives 1 / 0 = inf, 0 / 0 = NaN and -1 / 0 = -inf.
  expectSame(Vector3(1, 0, -1).divideScalar(0), inf, nan, -inf);
  // Negation flips the sign of zero, so 0 becomes -0.0 and -0.0 becomes 0.
  expectSame(Vector3(0, -0.0, 1).negate(), -0.0, 0, -1);
  expectSame(Vector3(nan, 1, 2).multiplyScalar(0), nan, 0, 0);
  EXPECT_TRUE(std::isnan(Vector3(nan, 0, 0).length()));
}

TEST(Vector3Test, MinAndMaxPropagateNaNAndOrderSignedZeros) {
  // A NaN in the receiver survives both min and max, and min orders 0 above -0.0.
  expectSame(Vector3(nan, 1, 0).min(Vector3(0, 2, -0.0)), nan, 1, -0.0);
  expectSame(Vector3(nan, 1, 0).max(Vector3(0, 2, -0.0)), nan, 2, 0);
  // A NaN in the argument also wins, so the result does not depend on which side holds the NaN.
  expectSame(Vector3(1, -0.0, 3).min(Vector3(nan, 0, 3)), nan, -0.0, 3);
  expectSame(Vector3(1, -0.0, 3).max(Vector3(nan, 0, 3)), nan, 0, 3);
}

TEST(Vector3Test, ReceiverMayAlsoBeAnArgument) {
  Vector3 v(1, 2, 3);
  // Crossing the receiver with itself must still give the zero vector.
  expectSame(v.crossVectors(v, v), 0, 0, 0);

  Vector3 a(1, 0, 0);
  expectSame(a.cross(Vector3(0, 1, 0)), 0, 0, 1);
  Vector3 b(2, 3, 4);
  b.cross(Vector3(5, 6, 7));  // uses b's old components throughout
  // From (2, 3, 4) x (5, 6, 7) this is (-3, 6, -3).
  expectSame(b, 3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5);

  Vector3 c(1, 2, 3);
  // The calls chain on c: (1, 2, 3) doubled is (2, 4, 6); (10, 10, 10) minus that is (8, 6, 4);
  // adding half of itself gives (12, 9, 6).
  expectSame(c.addVectors(c, c), 2, 4, 6);
  expectSame(c.subVectors(Vector3(10, 10, 10), c), 8, 6, 4);
  expectSame(c.addScaledVector(c, 0.5), 12, 9, 6);

  Vector3 unit(0, 1, 0);
  // Reflection is v - 2 (v . n) n: (0, 1, 0) - 2 (0, 1, 0) = (0, -1, 0).
  expectSame(unit.reflect(unit), 0, -1, 0);
  expectSame(Vector3(1, 1, 0).reflect(Vector3(0, 1, 0)), 1, -1, 0);
}

TEST(Vector3Test, Queries) {
  const Vector3 v(1, 2, 2);
  // The length is sqrt(1 + 4 + 4) = 3, and the dot product is 3 - 2 + 1 = 2.
  EXPECT_EQ(v.length(), 3);
  EXPECT_EQ(v.dot(Vector3(3, -1, 0.5)), 2);
  // The points differ only in z, by 3.
  EXPECT_EQ(v.distanceTo(Vector3(1, 2, -1)), 3);
  EXPECT_EQ(v.toJSON(), (std::vector<double>{1.0, 2.0, 2.0}));
}

TEST(Vector3Test, ToArrayNewGrownAndFixedLists) {
  const Vector3 v(1, 2, 3);
  EXPECT_EQ(v.toArray(), (std::vector<double>{1, 2, 3}));
  // An offset in a new list is filled with leading zeros before the components.
  EXPECT_EQ(v.toArray(2), (std::vector<double>{0, 0, 1, 2, 3}));

  std::vector<double> growable{9};
  // A growable vector is extended past its end, and the 9 already at index 0 is kept.
  v.toArray(growable, 1);
  EXPECT_EQ(growable, (std::vector<double>{9, 1, 2, 3}));

  std::array<float, 4> fixed{};
  v.toArray(std::span<float>(fixed), 1);
  EXPECT_EQ(fixed, (std::array<float, 4>{0, 1, 2, 3}));
  // A fixed list is never grown: what fits is written, then the range error.
  std::array<float, 4> shortList{};
  // At offset 2 of four floats, x and y fit at indices 2 and 3, and writing z then throws.
  EXPECT_THROW(v.toArray(std::span<float>(shortList), 2), std::out_of_range);
  EXPECT_EQ(shortList, (std::array<float, 4>{0, 0, 1, 2}));
}

TEST(Vector3Test, FromArrayConvertsAndChecksRange) {
  const std::array<float, 4> floats{0.1f, 1, 2, 3};
  expectSame(Vector3().fromArray(floats, 1), 1, 2, 3);
  // The float 0.1f widens to a double that is not exactly 0.1, so the expected value is cast the
  // same way.
  expectSame(Vector3().fromArray(floats), static_cast<double>(0.1f), 1, 2);
  Vector3 partial(5, 5, 5);
  const std::vector<double> two{7, 8};
  // x and y are read from the two entries before z's index throws, and z keeps 5.
  EXPECT_THROW(partial.fromArray(two), std::out_of_range);
  expectSame(partial, 7, 8, 5);
}

TEST(Vector3Test, SetPByName) {
  Vector3 v(1, 2, 3);
  v.setP("x", 4);
  v.setP("y", 5);
  v.setP("z", 6);
  expectSame(v, 4, 5, 6);
  try {
    v.setP("w", 7);
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    // The error text is checked exactly, including its spaces.
    EXPECT_STREQ(error.what(), " Vector3.setP w is not support ");
  }
  // A refused name leaves every component as it was.
  expectSame(v, 4, 5, 6);
}

TEST(Vector3Test, MatrixTransformsMatchGlm) {
  terravox_test::RandomSource random(3);
  for (int i = 0; i < 100; ++i) {
    const Matrix4 m = random.wellConditionedMatrix();
    const Vector3 p = random.vector(-10, 10);
    const glm::dmat4 g = terravox_test::toGlm(m);

    // The reference point has w = 1 and is divided by the resulting w, which is the projective
    // divide that applyMatrix4 is expected to perform.
    const glm::dvec4 h = g * glm::dvec4(terravox_test::toGlm(p), 1);
    expectVectorNear(Vector3(p).applyMatrix4(m), h.x / h.w, h.y / h.w, h.z / h.w, 1e-12);

    // Directions use only the upper-left 3x3, so translation is ignored, and the result is
    // normalised.
    const glm::dvec3 d = glm::normalize(glm::dmat3(g) * terravox_test::toGlm(p));
    expectVectorNear(Vector3(p).transformDirection(m), d.x, d.y, d.z, 1e-12);

    Matrix3 n;
    n.setFromMatrix4(m);
    const glm::dvec3 a = terravox_test::toGlm(n) * terravox_test::toGlm(p);
    expectVectorNear(Vector3(p).applyMatrix3(n), a.x, a.y, a.z, 1e-12);
    const glm::dvec3 an = glm::normalize(a);
    // The reference for applyNormalMatrix is the applyMatrix3 result normalised.
    expectVectorNear(Vector3(p).applyNormalMatrix(n), an.x, an.y, an.z, 1e-12);

    const Quaternion q = random.unitQuaternion();
    const glm::dvec3 r = terravox_test::toGlm(q) * terravox_test::toGlm(p);
    expectVectorNear(Vector3(p).applyQuaternion(q), r.x, r.y, r.z, 1e-12);
  }
}

TEST(Vector3Test, ApplyMatrix4DividesByW) {
  Matrix4 m;
  // A default Matrix4 changed only at element 15 gives w = 2, so (2, 4, 6) halves to (1, 2, 3).
  m.elements[15] = 2;
  expectSame(Vector3(2, 4, 6).applyMatrix4(m), 1, 2, 3);
  // With w = 0 the divide gives 2 / 0 = inf, 0 / 0 = NaN and -6 / 0 = -inf.
  m.elements[15] = 0;
  expectSame(Vector3(2, 0, -6).applyMatrix4(m), inf, nan, -inf);
}

TEST(Vector3Test, MatrixColumnsPositionAndScale) {
  Matrix4 m;
  // The position is (7, 8, 9), the rotation is 1.1 radians about the unit axis (0, 0.6, 0.8), and
  // the scale is (2, 3, 4).
  m.compose(Vector3(7, 8, 9), Quaternion().setFromAxisAngle(Vector3(0, 0.6, 0.8), 1.1), Vector3(2, 3, 4));
  // Scale comes back from the column lengths only approximately, hence the 1e-6 tolerance, while
  // the position is exact.
  expectVectorNear(Vector3().setFromMatrixScale(m), 2, 3, 4, 1e-6);
  expectSame(Vector3().setFromMatrixPosition(m), 7, 8, 9);
  expectSame(Vector3().setFromMatrixColumn(m, 3), 7, 8, 9);
  // Column 0 is elements 0 to 2, which is column-major storage; column index 4 is refused.
  expectSame(Vector3().setFromMatrixColumn(m, 0), m.elements[0], m.elements[1], m.elements[2]);
  EXPECT_THROW(Vector3().setFromMatrixColumn(m, 4), std::out_of_range);

  Matrix4 translated;
  translated.makeTranslation(100, 200, 300);
  // The translation does not affect a direction, and (3, 0, 4) normalises to (0.6, 0, 0.8).
  const Vector3 direction = Vector3(3, 0, 4).transformDirection(translated);
  expectVectorNear(direction, 0.6, 0, 0.8, 1e-15);
}

}  // namespace
}  // namespace terravox::engine
