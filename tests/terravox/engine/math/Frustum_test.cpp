#include "terravox/engine/math/Frustum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Sphere.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

Sphere makeSphere(Vector3 center, double radius) {
  Sphere sphere;
  sphere.set(center, radius);
  return sphere;
}

TEST(FrustumTest, IdentityGivesTheClipCube) {
  Frustum frustum;
  for (const Plane& plane : frustum.planes) EXPECT_EQ(plane.toJSON(), (std::vector<double>{1, 0, 0, 0}));
  frustum.setFromProjectionMatrix(Matrix4());
  EXPECT_EQ(frustum.toJSON(),
            (std::vector<std::vector<double>>{
                {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}}));

  // Touching a plane from outside is kept; a millionth further out is not.
  EXPECT_TRUE(frustum.intersectsSphere(makeSphere(Vector3(2, 0, 0), 1)));
  EXPECT_FALSE(frustum.intersectsSphere(makeSphere(Vector3(2.000001, 0, 0), 1)));
  EXPECT_TRUE(frustum.intersectsSphere(makeSphere(Vector3(0, 0, -1.5), 0.5)));
  EXPECT_FALSE(frustum.intersectsSphere(makeSphere(Vector3(0, 0, -1.5), 0.499999)));
  // An empty sphere passes only when its centre lies at least 1 inside every plane.
  EXPECT_TRUE(frustum.intersectsSphere(makeSphere(Vector3(0, 0, 0), -1)));
  EXPECT_FALSE(frustum.intersectsSphere(makeSphere(Vector3(0.5, 0, 0), -1)));
  // A NaN distance rejects nothing.
  EXPECT_TRUE(frustum.intersectsSphere(makeSphere(Vector3(std::nan(""), 0, 0), 1)));

  Frustum copy;
  copy.copy(frustum);
  frustum.planes[0].constant = 7;
  frustum.planes[3].normal.y = 7;
  EXPECT_EQ(copy.planes[0].constant, 1);
  EXPECT_EQ(copy.planes[3].normal.y, -1);
  EXPECT_EQ(copy.clone().toJSON(), copy.toJSON());
}

// A random camera: a perspective or orthographic projection times the inverse of a random placement, with its
// frustum and, for the references, the same matrix in glm and its inverse.
struct RandomCamera {
  Matrix4 projectionTimesView;
  glm::dmat4 matrix, inverse;
  Frustum frustum;
};

RandomCamera randomCamera(terravox_test::RandomSource& random, bool perspective) {
  const double near = random.uniform(0.1, 2), far = near + random.uniform(1, 100);
  const double left = -random.uniform(0.05, 2), right = random.uniform(0.05, 2);
  const double bottom = -random.uniform(0.05, 2), top = random.uniform(0.05, 2);
  Matrix4 projection;
  if (perspective) {
    projection.makePerspective(left * near, right * near, top * near, bottom * near, near, far);
  } else {
    projection.makeOrthographic(left * 10, right * 10, top * 10, bottom * 10, near, far);
  }
  Matrix4 view;
  view.compose(random.vector(-10, 10), random.unitQuaternion(), Vector3(1, 1, 1)).invert();
  RandomCamera camera;
  camera.projectionTimesView.multiplyMatrices(projection, view);
  camera.matrix = terravox_test::toGlm(camera.projectionTimesView);
  camera.inverse = glm::inverse(camera.matrix);
  camera.frustum.setFromProjectionMatrix(camera.projectionTimesView);
  return camera;
}

// A point whose clip-space image (NDC in [-1.5, 1.5]^3) is spread around the view volume, or any point.
Vector3 randomPointNear(terravox_test::RandomSource& random, const glm::dmat4& inverse) {
  if (random.uniform(0, 1) < 0.2) return random.vector(-50, 50);
  const glm::dvec4 p =
      inverse * glm::dvec4(random.uniform(-1.5, 1.5), random.uniform(-1.5, 1.5), random.uniform(-1.5, 1.5), 1);
  return Vector3(p.x / p.w, p.y / p.w, p.z / p.w);
}

// The six clip-space half-spaces w + x >= 0, w - x >= 0, ... as rows of the matrix, in world space.
std::vector<glm::dvec4> clipHalfSpaces(const glm::dmat4& m) {
  const glm::dmat4 rows = glm::transpose(m);
  return {rows[3] - rows[0], rows[3] + rows[0], rows[3] + rows[1],
          rows[3] - rows[1], rows[3] - rows[2], rows[3] + rows[2]};
}

TEST(FrustumTest, PointsAgreeWithTheClipSpaceTest) {
  terravox_test::RandomSource random(51);
  int inside = 0, undecided = 0;
  for (int camera = 0; camera < 100; ++camera) {
    const RandomCamera c = randomCamera(random, camera % 4 != 0);
    for (int i = 0; i < 100; ++i) {
      const Vector3 p = randomPointNear(random, c.inverse);
      const glm::dvec4 clip = c.matrix * glm::dvec4(p.x, p.y, p.z, 1);
      const double scale = std::fabs(clip.x) + std::fabs(clip.y) + std::fabs(clip.z) + std::fabs(clip.w);
      const double margin = std::min(
          {clip.w - clip.x, clip.w + clip.x, clip.w - clip.y, clip.w + clip.y, clip.w - clip.z, clip.w + clip.z});
      if (std::fabs(margin) < 1e-9 * scale) {
        ++undecided;
        continue;
      }
      inside += margin >= 0;
      ASSERT_EQ(c.frustum.intersectsSphere(makeSphere(p, 0)), margin >= 0) << camera << " " << i;
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_LT(undecided, 100);
}

TEST(FrustumTest, SpheresAgreeWithTheClipSpaceTest) {
  terravox_test::RandomSource random(52);
  int kept = 0, undecided = 0;
  for (int camera = 0; camera < 100; ++camera) {
    const RandomCamera c = randomCamera(random, camera % 4 != 0);
    const std::vector<glm::dvec4> halfSpaces = clipHalfSpaces(c.matrix);
    for (int i = 0; i < 100; ++i) {
      const Sphere sphere = makeSphere(randomPointNear(random, c.inverse), random.uniform(0, 5));
      // Wholly outside one half-space when even its furthest point into the half-space is outside.
      bool expected = true, close = false;
      for (const glm::dvec4& h : halfSpaces) {
        const double normalLength = glm::length(glm::dvec3(h));
        const double reach =
            glm::dot(h, glm::dvec4(terravox_test::toGlm(sphere.center), 1)) + sphere.radius * normalLength;
        if (std::fabs(reach) < 1e-9 * (normalLength + std::fabs(h.w))) close = true;
        if (reach < 0) expected = false;
      }
      if (close) {
        ++undecided;
        continue;
      }
      kept += expected;
      ASSERT_EQ(c.frustum.intersectsSphere(sphere), expected) << camera << " " << i;
    }
  }
  EXPECT_GT(kept, 1000);
  EXPECT_LT(undecided, 100);
}

// A sphere that reaches exactly to the plane it lies furthest outside of is kept; one a hair smaller is not.
TEST(FrustumTest, TouchingSpheresAreKept) {
  terravox_test::RandomSource random(53);
  int touching = 0;
  for (int camera = 0; camera < 200; ++camera) {
    const Frustum frustum = randomCamera(random, camera % 4 != 0).frustum;
    const Vector3 center = random.vector(-30, 30);
    double nearest = 0;
    for (const Plane& plane : frustum.planes) nearest = std::min(nearest, plane.normal.dot(center) + plane.constant);
    if (nearest == 0) continue;
    ++touching;
    EXPECT_TRUE(frustum.intersectsSphere(makeSphere(center, -nearest))) << camera;
    EXPECT_FALSE(frustum.intersectsSphere(makeSphere(center, std::nextafter(-nearest, 0.0)))) << camera;
  }
  EXPECT_GT(touching, 100);
}

}  // namespace
}  // namespace terravox::engine
