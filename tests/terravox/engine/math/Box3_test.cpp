/*
 * Tests for Box3 that pin down how an empty box is stored (min at +L, max at -L on every axis) and
 * the rule that decides emptiness. They check how points and vectors grow a box, and that copies
 * and clones stay independent of the source. They also check matrix transforms: once with a fixed
 * quarter turn, and once against a glm reference that bounds the eight projected corners.
 */
#include "terravox/engine/math/Box3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

// L is the largest finite double. An empty box keeps min at +L and max at -L, so the first point
// it is expanded by becomes both corners.
constexpr double L = 1.7976931348623157e308;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

void expectEmptyCorners(const Box3& box) {
  EXPECT_EQ(box.toJSON(), (std::vector<std::vector<double>>{{L, L, L}, {-L, -L, -L}}));
}

TEST(Box3Test, NewBoxIsTheEmptyBox) {
  const Box3 box;
  EXPECT_EQ(Box3::type, "Box3");
  EXPECT_EQ(Box3::Infinity, L);
  EXPECT_TRUE(box.isEmpty());
  expectEmptyCorners(box);
  Vector3 center(5, 5, 5);
  // The centre argument starts at (5, 5, 5), so the zero result shows getCenter overwrites it for
  // an empty box.
  expectVectorNear(box.getCenter(center), 0, 0, 0, 0);
  // The emptiness test comes before the midpoint.
  Box3 inverted;
  // Min lies above max on every axis, so the box is empty. A midpoint would be (0.5, 0.5, 0.5), so
  // a zero result shows the empty branch was taken.
  inverted.set(Vector3(1, 1, 1), Vector3(0, 0, 0));
  expectVectorNear(inverted.getCenter(center), 0, 0, 0, 0);
}

TEST(Box3Test, Emptiness) {
  // A box is empty only when some max component is strictly below its min. Equal bounds still
  // count as a box, and any comparison with NaN is false, so NaN bounds are never empty.
  const struct {
    Vector3 min, max;
    bool empty;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 1}, false},   {{0, 0, 0}, {1, 0, 1}, false},  // flat on y
      {{2, 2, 2}, {2, 2, 2}, false},                                   // a single point
      {{0, 0, 0}, {1, 1, -1}, true},   {{0, 0, 0}, {-1, 1, 1}, true},
      {{nan, 0, 0}, {1, 1, 1}, false},  // NaN is not below anything
      {{0, 0, 0}, {1, nan, 1}, false},
  };
  for (const auto& c : cases) {
    Box3 box;
    box.set(c.min, c.max);
    EXPECT_EQ(box.isEmpty(), c.empty) << box.min.x << " " << box.max.y << " " << box.max.z;
  }
}

TEST(Box3Test, GrowingAndCopying) {
  Box3 box;
  // An empty list leaves the box empty rather than keeping the previous bounds.
  EXPECT_TRUE(box.setFromPoints({}).isEmpty());
  const std::vector<Vector3> one{Vector3(1, 2, 3)};
  box.setFromPoints(one);
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ(box.toJSON(), (std::vector<std::vector<double>>{{1, 2, 3}, {1, 2, 3}}));

  const std::vector<Vector3> points{Vector3(1, -2, 3), Vector3(-1, 5, 0), Vector3(0, 0, 7)};
  box.setFromPoints(points);
  // Per axis, min is (-1, -2, 0) and max is (1, 5, 7), so the centre is (0, 1.5, 3.5).
  EXPECT_EQ(box.toJSON(), (std::vector<std::vector<double>>{{-1, -2, 0}, {1, 5, 7}}));
  Vector3 center;
  expectVectorNear(box.getCenter(center), 0, 1.5, 3.5, 0);

  // The point moves min to (-4, -2, 0) and max to (1, 5, 10). The vector is then subtracted from
  // min and added to max, giving (-5, -4, -3) and (2, 7, 13).
  box.expandByPoint(Vector3(-4, 0, 10)).expandByVector(Vector3(1, 2, 3));
  EXPECT_EQ(box.toJSON(), (std::vector<std::vector<double>>{{-5, -4, -3}, {2, 7, 13}}));

  Box3 copy;
  copy.copy(box);
  box.makeEmpty();
  expectEmptyCorners(box);
  EXPECT_EQ(copy.toJSON(), (std::vector<std::vector<double>>{{-5, -4, -3}, {2, 7, 13}}));
  // Changing the clone's min.x must leave the box it was cloned from unchanged.
  Box3 clone = copy.clone();
  clone.min.x = 100;
  EXPECT_EQ(copy.min.x, -5);
  EXPECT_EQ(clone.max.z, 13);
}

TEST(Box3Test, ApplyMatrix4) {
  Box3 empty;
  Matrix4 anything;
  anything.makeTranslation(3, 4, 5);
  // A translated empty box must keep its ±L corners rather than shift them.
  expectEmptyCorners(empty.applyMatrix4(anything));

  Box3 box;
  box.set(Vector3(0, 0, 0), Vector3(2, 1, 1));
  Matrix4 quarterTurn;
  // A quarter turn about z maps (x, y) to (-y, x), so x in [0, 2] and y in [0, 1] become x in [-1,
  // 0] and y in [0, 2]. The 1e-7 tolerance absorbs cos(pi/2) not being exactly 0.
  quarterTurn.makeRotationFromQuaternion(Quaternion().setFromAxisAngle(Vector3(0, 0, 1), M_PI / 2));
  box.applyMatrix4(quarterTurn);
  expectVectorNear(box.min, -1, 0, 0, 1e-7);
  expectVectorNear(box.max, 0, 2, 1, 1e-7);
}

// The bounds of the eight transformed corners, computed with glm, including the divide by w.
TEST(Box3Test, ApplyMatrix4MatchesTransformedCorners) {
  // The fixed seed makes the 500 cases the same on every run.
  terravox_test::RandomSource random(31);
  for (int i = 0; i < 500; ++i) {
    const Vector3 a = random.vector(-5, 5), b = random.vector(-5, 5);
    Box3 box;
    // Taking the componentwise min and max of the two points keeps the box non-empty.
    box.set(Vector3(a).min(b), Vector3(a).max(b));
    const Matrix4 m = random.wellConditionedMatrix();
    const glm::dmat4 reference = terravox_test::toGlm(m);
    glm::dvec3 low(std::numeric_limits<double>::infinity()), high(-std::numeric_limits<double>::infinity());
    for (int corner = 0; corner < 8; ++corner) {
      // Bits 0, 1 and 2 of the corner index pick max or min on x, y and z, so the loop visits all
      // eight corners.
      const glm::dvec4 p(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                         corner & 4 ? box.max.z : box.min.z, 1);
      const glm::dvec4 q = reference * p;
      low = glm::min(low, glm::dvec3(q) / q.w);
      high = glm::max(high, glm::dvec3(q) / q.w);
    }
    box.applyMatrix4(m);
    // The tolerance grows with the size of the result so that large boxes are not held to an
    // absolute error.
    const double tolerance = 1e-9 * (1 + glm::length(high - low));
    expectVectorNear(box.min, low.x, low.y, low.z, tolerance);
    expectVectorNear(box.max, high.x, high.y, high.z, tolerance);
  }
}

}  // namespace
}  // namespace terravox::engine
