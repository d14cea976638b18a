/*
 * Checks Plane, held as a normal and a constant, with normal·p + constant = 0 for points on the
 * plane. The tests cover its setters, normalisation and transformation by a Matrix4. The transform
 * test builds points on and in front of random planes, moves the plane and the points by the same
 * matrix, and checks that their relation survives. It also checks that the normal stays unit
 * length and that passing a precomputed normal matrix changes nothing.
 */
#include "terravox/engine/math/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

// The signed distance when the normal has unit length. It is positive on the side the normal
// points to.
double signedDistance(const Plane& plane, const Vector3& point) {
  return plane.normal.dot(point) + plane.constant;
}

TEST(PlaneTest, ValuesAndSetters) {
  Plane plane;
  EXPECT_EQ(Plane::type, "Plane");
  EXPECT_EQ(plane.toJSON(), (std::vector<double>{1, 0, 0, 0}));
  // The normal (0,2,0) through (0,3,0) gives the constant -(n·p) = -6. Normalising divides all
  // four numbers by 2.
  plane.setFromNormalAndCoplanarPoint(Vector3(0, 2, 0), Vector3(0, 3, 0));
  EXPECT_EQ(plane.toJSON(), (std::vector<double>{0, 2, 0, -6}));
  plane.normalize();
  EXPECT_EQ(plane.toJSON(), (std::vector<double>{0, 1, 0, -3}));
  Vector3 point;
  expectVectorNear(plane.coplanarPoint(point), 0, 3, 0, 0);
  // negate also flips the zero components of the normal, giving -0.0.
  plane.negate();
  EXPECT_EQ(plane.toJSON(), (std::vector<double>{-0.0, -1, -0.0, 3}));

  Plane copy;
  // copy takes the values and not a link, so changing plane afterwards leaves copy as it was.
  copy.copy(plane.setComponents(3, 0, 4, 10));
  plane.normal.x = 7;
  EXPECT_EQ(copy.clone().toJSON(), (std::vector<double>{3, 0, 4, 10}));
  // The normal (3,0,4) has length 5, so the constant 10 becomes 2.
  EXPECT_EQ(copy.normalize().toJSON(), (std::vector<double>{0.6000000000000001, 0, 0.8, 2}));

  // A zero normal divides by zero.
  Plane zero;
  zero.setComponents(0, 0, 0, 1).normalize();
  EXPECT_TRUE(std::isnan(zero.normal.x));
  EXPECT_TRUE(std::isinf(zero.constant));
}

TEST(PlaneTest, ApplyMatrix4) {
  Plane ground;
  ground.setComponents(0, 1, 0, 0);
  Matrix4 lift;
  lift.makeTranslation(0, 5, 0);
  // Lifting y = 0 by 5 moves it to y = 5, with constant -5.
  EXPECT_EQ(ground.applyMatrix4(lift).toJSON(), (std::vector<double>{0, 1, 0, -5}));

  // Points on the plane stay on it, the positive side stays positive, the normal comes out of unit length, and
  // a normal matrix given by the caller gives the same plane.
  terravox_test::RandomSource random(41);
  for (int i = 0; i < 500; ++i) {
    Plane plane;
    plane.setFromNormalAndCoplanarPoint(random.vector(-1, 1).normalize(), random.vector(-5, 5));
    Vector3 onPlane, uAxis, vAxis;
    plane.coplanarPoint(onPlane);
    // Two directions lying in the plane, built from cross products with the normal.
    uAxis.crossVectors(plane.normal, Vector3(0.3, 0.5, 0.7)).normalize();
    vAxis.crossVectors(plane.normal, uAxis);
    const std::vector<Vector3> points{onPlane, Vector3(onPlane).add(uAxis), Vector3(onPlane).addScaledVector(vAxis, 2)};
    const Vector3 positive = Vector3(onPlane).add(plane.normal);

    Matrix4 m;
    // Scale factors between 0.5 and 2 give non-uniform scale, where a normal moved by m itself
    // would tilt off the plane.
    m.compose(random.vector(-5, 5), random.unitQuaternion(), random.vector(0.5, 2));
    Matrix3 normalMatrix;
    normalMatrix.getNormalMatrix(m);
    Plane withGiven = plane.clone();
    plane.applyMatrix4(m);
    withGiven.applyMatrix4(m, normalMatrix);
    // The normal matrix that applyMatrix4 builds must equal the one given, value for value.
    EXPECT_EQ(plane.toJSON(), withGiven.toJSON());
    EXPECT_NEAR(plane.normal.length(), 1, 1e-12);
    for (const Vector3& p : points) EXPECT_NEAR(signedDistance(plane, Vector3(p).applyMatrix4(m)), 0, 1e-5);
    EXPECT_GT(signedDistance(plane, Vector3(positive).applyMatrix4(m)), 0.1);
  }
}

}  // namespace
}  // namespace terravox::engine
