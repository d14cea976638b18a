/*
 * Checks Sphere's default value, copying and matrix transform, all read back through toJSON as {x,
 * y, z, radius}. The default is {0, 0, 0, -1}, and set and copy must leave the sphere unchanged
 * when the source is edited afterwards. applyMatrix4 must move the centre through the whole matrix
 * and multiply the radius by the largest axis scale, even when the radius is negative.
 */
#include "terravox/engine/math/Sphere.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

TEST(SphereTest, ValuesAndCopies) {
  Sphere sphere;
  EXPECT_EQ(sphere.toJSON(), (std::vector<double>{0, 0, 0, -1}));
  Vector3 center(1, 2, 3);
  sphere.set(center, 4);
  center.x = 100;
  EXPECT_EQ(sphere.toJSON(), (std::vector<double>{1, 2, 3, 4}));
  Sphere copy;
  copy.copy(sphere);
  sphere.center.y = 50;
  sphere.radius = 0;
  EXPECT_EQ(copy.toJSON(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(copy.clone().toJSON(), copy.toJSON());
}

TEST(SphereTest, ApplyMatrix4MovesTheCentreAndScalesByTheLargestAxis) {
  Matrix4 m;
  m.compose(Vector3(10, 0, -5), Quaternion().setFromAxisAngle(Vector3(0, 1, 0), M_PI / 2), Vector3(2, 3, 1));
  Sphere sphere;
  sphere.set(Vector3(1, 0, 0), 2);
  sphere.applyMatrix4(m);
  // (1, 0, 0) scaled by 2 then turned a quarter about y to (0, 0, -2), then moved.
  expectVectorNear(sphere.center, 10, 0, -7, 1e-6);
  // The radius 2 times the largest scale, 3, gives 6.
  EXPECT_NEAR(sphere.radius, 6, 1e-6);

  Sphere empty;
  empty.applyMatrix4(m);
  EXPECT_LT(empty.radius, 0);
  // The default radius -1 is scaled as well, to -3, so an empty sphere stays empty.
  EXPECT_NEAR(empty.radius, -3, 1e-6);
}

}  // namespace
}  // namespace terravox::engine
