/*
 * Tests Triangle's static helpers: getNormal against winding order, degenerate corners and a
 * target that is also an input, and getBarycoord and getUV at the corners, on a collinear triangle
 * and at random points built from known weights. The random points are lifted off the plane along
 * the normal, so the test requires that any offset along the normal leaves the weights and the
 * interpolated uv unchanged.
 */
#include "terravox/engine/math/Triangle.h"

#include <gtest/gtest.h>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

TEST(TriangleTest, Normal) {
  Vector3 target;
  // Counter-clockwise seen from +z.
  expectVectorNear(Triangle::getNormal(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0), target), 0, 0, 1, 0);
  expectVectorNear(Triangle::getNormal(Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(2, 0, 0), target), 0, 0, -1, 0);
  // Two equal corners, or three corners on one line, give a zero vector rather than a unit normal.
  expectVectorNear(Triangle::getNormal(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 2, 0), target), 0, 0, 0, 0);
  expectVectorNear(Triangle::getNormal(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2), target), 0, 0, 0, 0);
  // The target may be a corner.
  Vector3 a(0, 0, 0);
  // The edges from a are (0, 0, 3) and (0, 3, 0), whose cross product (-9, 0, 0) normalises to
  // (-1, 0, 0); a is both a corner and the target.
  Triangle::getNormal(a, Vector3(0, 0, 3), Vector3(0, 3, 0), a);
  expectVectorNear(a, -1, 0, 0, 0);
}

TEST(TriangleTest, BarycentricWeightsAndUv) {
  const Vector3 a(1, 0, 0), b(0, 2, 0), c(0, 0, 3);
  Vector3 weights;
  expectVectorNear(Triangle::getBarycoord(a, a, b, c, weights), 1, 0, 0, 1e-15);
  expectVectorNear(Triangle::getBarycoord(b, a, b, c, weights), 0, 1, 0, 1e-15);
  expectVectorNear(Triangle::getBarycoord(c, a, b, c, weights), 0, 0, 1, 1e-15);
  // All corners on one line.
  expectVectorNear(Triangle::getBarycoord(a, Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3), weights), -2, -1, -1,
                   0);
  // With the collinear weights (-2, -1, -1), the uvs mix to -2(1, 0) - (0, 1) - (1, 1) = (-3, -2).
  Vector2 uv;
  Triangle::getUV(a, Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1),
                  uv);
  EXPECT_EQ(uv.x, -3);
  EXPECT_EQ(uv.y, -2);

  // Points built from known weights, lifted off the plane along the normal, give the weights back.
  terravox_test::RandomSource random(21);
  Vector3 normal;
  for (int i = 0; i < 1000; ++i) {
    const Vector3 p1 = random.vector(-5, 5), p2 = random.vector(-5, 5), p3 = random.vector(-5, 5);
    // u and v range beyond [0, 1], so points outside the triangle are checked too, with weights
    // that may be negative.
    const double u = random.uniform(-1, 2), v = random.uniform(-1, 2);
    Triangle::getNormal(p1, p2, p3, normal);
    const Vector3 point =
        Vector3(p1).multiplyScalar(1 - u - v).addScaledVector(p2, u).addScaledVector(p3, v).addScaledVector(
            normal, random.uniform(-3, 3));
    Triangle::getBarycoord(point, p1, p2, p3, weights);
    expectVectorNear(weights, 1 - u - v, u, v, 1e-6);
    const Vector2 uv1(0.25, 0.5), uv2(1, 0), uv3(0, 1);
    Triangle::getUV(point, p1, p2, p3, uv1, uv2, uv3, uv);
    // The expected uv is the same weighted mix: uv2 = (1, 0) and uv3 = (0, 1) add u and v
    // directly, and uv1 adds its share of 1 - u - v.
    EXPECT_NEAR(uv.x, 0.25 * (1 - u - v) + u, 1e-6);
    EXPECT_NEAR(uv.y, 0.5 * (1 - u - v) + v, 1e-6);
  }
}

}  // namespace
}  // namespace terravox::engine
