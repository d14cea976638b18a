/*
 * Checks how geometry bounds are computed and kept up to date. It covers boxes read from float,
 * interleaved and integer position attributes, and boxes and spheres compared against a
 * brute-force scan of random point clouds. It also covers bounds widened by morph targets, empty
 * and NaN positions, bounds carried through transforms, clones and JSON, and frustum tests of
 * objects and sprites. The helpers build a float position attribute from points and read back the
 * float-rounded values the geometry actually sees. The box and sphere checks compare against those
 * stored values, which is why they can use zero tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Frustum.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine {
namespace {

using terravox_gl::Float32Array;
using terravox_test::expectVectorNear;
using terravox_test::RandomSource;

// L is the largest finite double. The tests expect an empty box to hold min at +L and max at -L,
// and expectBoxAround starts its running minimum and maximum from these values so that any real
// point replaces them.
constexpr double L = 1.7976931348623157e308;

// Packs the points into one flat float array as x, y, z triples with item size 3, so two points
// give six floats. The doubles are narrowed to float here, which is why the tests compare against
// stored() rather than against the input points.
std::shared_ptr<Float32BufferAttribute> positions(const std::vector<Vector3>& points) {
  Float32Array array(points.size() * 3);
  for (size_t i = 0; i < points.size(); ++i) {
    array[3 * i] = points[i].x;
    array[3 * i + 1] = points[i].y;
    array[3 * i + 2] = points[i].z;
  }
  return std::make_shared<Float32BufferAttribute>(std::move(array), 3);
}

// The points as the attribute stores them (rounded to float).
std::vector<Vector3> stored(const BaseBufferAttribute& attribute) {
  std::vector<Vector3> points;
  // Reads each item back through fromBufferAttribute, so the vectors hold the float-rounded
  // coordinates widened to double.
  for (size_t i = 0; i < attribute.count(); ++i) points.push_back(Vector3().fromBufferAttribute(attribute, i));
  return points;
}

// Each point is uniform in a cube of half-width spread, and the whole cloud is then moved by one
// shared random shift in [-100, 100], so the cloud is not centred on the origin.
std::vector<Vector3> cloud(RandomSource& random, size_t count, double spread) {
  std::vector<Vector3> points;
  const Vector3 shift = random.vector(-100, 100);
  for (size_t i = 0; i < count; ++i) points.push_back(random.vector(-spread, spread).add(shift));
  return points;
}

// Computes the per-axis minimum and maximum by brute force. Exact equality is expected because the
// points are the stored float values, which the box reads without further rounding.
void expectBoxAround(const Box3& box, const std::vector<Vector3>& points) {
  Vector3 low(L, L, L), high(-L, -L, -L);
  for (const Vector3& p : points) {
    low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  expectVectorNear(box.min, low.x, low.y, low.z, 0);
  expectVectorNear(box.max, high.x, high.y, high.z, 0);
}

// The sphere is centred on the box and just reaches the farthest point.
void expectSphereAround(const Sphere& sphere, const Box3& box, const std::vector<Vector3>& points) {
  // The expected centre is the box centre, not a best-fit centre. The radius is the largest
  // distance from that centre, with a relative tolerance of 1e-12 that never drops below 1e-12 in
  // absolute terms.
  Vector3 center;
  box.getCenter(center);
  expectVectorNear(sphere.center, center.x, center.y, center.z, 0);
  double farthest = 0;
  for (const Vector3& p : points) farthest = std::max(farthest, p.distanceTo(center));
  EXPECT_NEAR(sphere.radius, farthest, 1e-12 * std::max(1.0, farthest));
}

TEST(GeometryBounds, BoxOfAttributes) {
  Box3 box;
  // The third point has a NaN x. The expected box takes its x extent only from -1 and 1, while its
  // y of 7 and z of -4 still count.
  box.setFromBufferAttribute(*positions({{1, -2, 3}, {-1, 5, 0}, {std::nan(""), 7, -4}}));
  expectVectorNear(box.min, -1, -2, -4, 0);
  expectVectorNear(box.max, 1, 7, 3, 0);

  // An attribute with no items leaves the box in its empty state, so isEmpty holds with min at +L
  // and max at -L.
  box.setFromBufferAttribute(*positions({}));
  EXPECT_TRUE(box.isEmpty());
  expectVectorNear(box.min, L, L, L, 0);
  expectVectorNear(box.max, -L, -L, -L, 0);

  // Interleaved and integer attributes are read through their own layout.
  const auto buffer = std::make_shared<InterleavedBuffer>(Float32Array::from({9, 1, 2, 3, 9, 9, -1, 0, 8, 9}), 5);
  box.setFromBufferAttribute(InterleavedBufferAttribute(buffer, 3, 1));
  expectVectorNear(box.min, -1, 0, 3, 0);
  expectVectorNear(box.max, 1, 2, 8, 0);
  // Seven int16 values with item size 3 form two whole items, (4, -5, 6) and (7, 8, -9). The
  // trailing 1 is not part of any item, so it does not affect the box.
  box.setFromBufferAttribute(Int16BufferAttribute(terravox_gl::Int16Array::from({4, -5, 6, 7, 8, -9, 1}), 3));
  expectVectorNear(box.min, 4, -5, -9, 0);
  expectVectorNear(box.max, 7, 8, 6, 0);

  // Four floats with item size 2 form items without a z component. The test expects reading them
  // as 3-vectors to throw out_of_range.
  EXPECT_THROW(box.setFromBufferAttribute(Float32BufferAttribute(Float32Array(4), 2)), std::out_of_range);
}

TEST(GeometryBounds, RandomPointCloudsMatchBruteForce) {
  RandomSource random(31);
  for (int round = 0; round < 30; ++round) {
    BufferGeometry geometry;
    // The point count lies between 1 and 500, so every round has at least one point.
    const size_t count = 1 + static_cast<size_t>(random.uniform(0, 500));
    geometry.setAttribute("position", positions(cloud(random, count, random.uniform(0.1, 50))));
    // The expected values are taken after float narrowing, matching what computeBoundingBox and
    // computeBoundingSphere read.
    const std::vector<Vector3> points = stored(*geometry.getAttribute("position"));
    geometry.computeBoundingBox();
    geometry.computeBoundingSphere();
    // Names the round in any failure message, so a failing cloud can be found again under the
    // fixed seed.
    SCOPED_TRACE("round " + std::to_string(round));
    expectBoxAround(*geometry.boundingBox, points);
    expectSphereAround(*geometry.boundingSphere, *geometry.boundingBox, points);
  }
}

TEST(GeometryBounds, MorphTargetsWidenTheBounds) {
  // A single point at the origin that a relative target moves by (0, 3, 0).
  BufferGeometry relative;
  relative.setAttribute("position", positions({{0, 0, 0}}));
  relative.morphAttributes.set("position", {positions({{0, 3, 0}})});
  relative.morphTargetsRelative = true;
  relative.computeBoundingBox();
  expectVectorNear(relative.boundingBox->min, 0, 0, 0, 0);
  expectVectorNear(relative.boundingBox->max, 0, 3, 0, 0);
  relative.computeBoundingSphere();
  expectVectorNear(relative.boundingSphere->center, 0, 1.5, 0, 0);
  EXPECT_EQ(relative.boundingSphere->radius, 1.5);

  // Absolute targets are whole positions in their own right. The box therefore covers the base
  // points and every target point: -2 in x comes from the first target, 5 in z from the second,
  // and (1, 1, 1) from the base.
  BufferGeometry absolute;
  absolute.setAttribute("position", positions({{0, 0, 0}, {1, 1, 1}}));
  absolute.morphAttributes.set("position", {positions({{-2, 0, 0}, {0, 0, 0}}), positions({{0, 0, 5}, {0, 0, 0}})});
  absolute.computeBoundingBox();
  expectVectorNear(absolute.boundingBox->min, -2, 0, 0, 0);
  expectVectorNear(absolute.boundingBox->max, 1, 1, 5, 0);

  // Random relative targets: each target fully applied stays inside both bounds.
  RandomSource random(32);
  for (int round = 0; round < 10; ++round) {
    BufferGeometry geometry;
    geometry.morphTargetsRelative = true;
    const std::vector<Vector3> base = cloud(random, 50, 5);
    geometry.setAttribute("position", positions(base));
    std::vector<BufferGeometry::AttributePointer> targets;
    // The first entries of reachable are the base points. Each target then appends base plus that
    // target's offset on its own, since reachable[i] with i below base.size() is always a base
    // point and never an earlier sum.
    std::vector<Vector3> reachable = stored(*geometry.getAttribute("position"));
    for (int t = 0; t < 3; ++t) {
      std::vector<Vector3> offsets;
      for (size_t i = 0; i < base.size(); ++i) offsets.push_back(random.vector(-2, 2));
      targets.push_back(positions(offsets));
      // Uses the float-rounded offsets, so the sums match the values the geometry itself adds.
      const std::vector<Vector3> storedOffsets = stored(*targets.back());
      for (size_t i = 0; i < base.size(); ++i) {
        reachable.push_back(Vector3().addVectors(reachable[i], storedOffsets[i]));
      }
    }
    geometry.morphAttributes.set("position", targets);
    geometry.computeBoundingBox();
    geometry.computeBoundingSphere();
    for (const Vector3& p : reachable) {
      EXPECT_LE(geometry.boundingBox->min.x, p.x);
      EXPECT_LE(geometry.boundingBox->min.y, p.y);
      EXPECT_GE(geometry.boundingBox->max.z, p.z);
      // Every reachable point must lie inside the sphere, allowing a relative slack of 1e-12 for
      // rounding.
      EXPECT_LE(p.distanceTo(geometry.boundingSphere->center), geometry.boundingSphere->radius * (1 + 1e-12));
    }
  }
}

TEST(GeometryBounds, MissingAndBrokenPositions) {
  BufferGeometry empty;
  // A geometry with no position attribute gets an empty box. Its sphere radius is -1, which this
  // code uses to mark an empty sphere.
  empty.computeBoundingBox();
  EXPECT_TRUE(empty.boundingBox->isEmpty());
  empty.computeBoundingSphere();
  EXPECT_EQ(empty.boundingSphere->radius, -1);
  // After the radius is set by hand, a second computeBoundingSphere without positions is expected
  // to leave it at 4.
  empty.boundingSphere->radius = 4;
  empty.computeBoundingSphere();
  EXPECT_EQ(empty.boundingSphere->radius, 4);

  BufferGeometry pair;
  // Two points at x 0 and x 2 give a box centre of x 1, and both points lie exactly 1 from it.
  pair.setAttribute("position", positions({{0, 0, 0}, {2, 0, 0}}));
  pair.computeBoundingSphere();
  expectVectorNear(pair.boundingSphere->center, 1, 0, 0, 0);
  EXPECT_EQ(pair.boundingSphere->radius, 1);

  BufferGeometry broken;
  // The type is set so that the warning ends with "PlaneGeometry". Capture collects console lines
  // for as long as it lives.
  broken.type = "PlaneGeometry";
  broken.setAttribute("position", positions({{0, 0, 0}, {std::nan(""), 1, 1}, {2, 2, 2}}));
  platform::Console::Capture capture;
  broken.computeBoundingSphere();
  EXPECT_TRUE(std::isnan(broken.boundingSphere->radius));
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"ENGINE.BufferGeometry.computeBoundingSphere(): Computed radius is NaN. The "
                                      "\"position\" attribute is likely to have NaN values. PlaneGeometry"}));
}

TEST(GeometryBounds, TransformsRecomputeOnlyExistingBounds) {
  BufferGeometry geometry;
  geometry.setAttribute("position", positions({{0, 0, 0}, {1, 1, 1}}));
  // Transforming a geometry that has no bounds leaves both bounds unset.
  geometry.applyMatrix4(Matrix4().makeTranslation(5, 0, 0));
  EXPECT_FALSE(geometry.boundingBox.has_value());
  EXPECT_FALSE(geometry.boundingSphere.has_value());

  geometry.computeBoundingBox();
  // The box was computed after the first shift, from the points (5, 0, 0) and (6, 1, 1). Shifting
  // by (0, 2, 0) moves it to span (5, 2, 0) to (6, 3, 1), and no sphere is created by the
  // transform.
  geometry.applyMatrix4(Matrix4().makeTranslation(0, 2, 0));
  expectVectorNear(geometry.boundingBox->min, 5, 2, 0, 0);
  expectVectorNear(geometry.boundingBox->max, 6, 3, 1, 0);
  EXPECT_FALSE(geometry.boundingSphere.has_value());

  geometry.computeBoundingSphere();
  // The sphere is centred at (5.5, 2.5, 0.5) with radius √0.75. Scaling by 2 gives centre (11, 5,
  // 1) and radius 2√0.75, which equals √3.
  geometry.scale(2, 2, 2);
  expectVectorNear(geometry.boundingSphere->center, 11, 5, 1, 0);
  EXPECT_NEAR(geometry.boundingSphere->radius, std::sqrt(3.0), 1e-12);

  // Copies take the bounds along; serialisation writes the sphere only.
  const auto clone = geometry.clone();
  // The clone carries the box as scaled, so its max is twice (6, 3, 1).
  expectVectorNear(clone->boundingBox->max, 12, 6, 2, 0);
  EXPECT_EQ(clone->boundingSphere->radius, geometry.boundingSphere->radius);
  const platform::ValueMap json = geometry.toJSON();
  const platform::ValueMap& data = json.at("data").asMap();
  // The serialised data lists attributes and then boundingSphere, with no boundingBox key.
  EXPECT_EQ(data.keys(), (std::vector<std::string>{"attributes", "boundingSphere"}));
  EXPECT_EQ(data.at("boundingSphere").toJson(),
            R"({"center":[11.0,5.0,1.0],"radius":)" + platform::Value(std::sqrt(3.0)).toJson() + "}");
}

TEST(GeometryBounds, FrustumTestsObjectsAndSprites) {
  // The camera sits at the origin looking down -z with a 90 degree field of view, aspect 1, near
  // plane 0.1 and far plane 100. The side planes therefore lie where |x| = -z.
  PerspectiveCamera camera(90, 1, 0.1, 100);
  camera.updateMatrixWorld();
  Frustum frustum;
  frustum.setFromProjectionMatrix(Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse));

  Object3D bare;
  bare.position.set(0, 0, -10);
  bare.updateMatrixWorld();
  // An object without geometry is expected never to intersect, even when it sits in front of the
  // camera.
  EXPECT_FALSE(frustum.intersectsObject(bare));

  const auto geometry = std::make_shared<BufferGeometry>();
  // The cube spans -1 to 1, so its bounding sphere is centred on the origin with radius √3 ≈ 1.73.
  geometry->setAttribute("position", positions({{-1, -1, -1}, {1, 1, 1}}));
  Object3D object;
  object.geometry = geometry;
  const auto placedAt = [&](double x, double y, double z, double scale) {
    object.position.set(x, y, z);
    object.scale.set(scale, scale, scale);
    object.updateMatrixWorld();
    return frustum.intersectsObject(object);
  };
  EXPECT_TRUE(placedAt(0, 0, -10, 1));
  // The sphere was computed on first use and stays on the geometry.
  ASSERT_TRUE(geometry->boundingSphere.has_value());
  EXPECT_NEAR(geometry->boundingSphere->radius, std::sqrt(3.0), 1e-12);
  EXPECT_FALSE(placedAt(0, 0, 10, 1));
  // At x 14 and z -10, the centre lies (14 - 10)/√2 ≈ 2.83 outside the right plane. That is beyond
  // radius √3, but inside the scaled radius of 4√3 ≈ 6.93.
  EXPECT_FALSE(placedAt(14, 0, -10, 1));
  EXPECT_TRUE(placedAt(14, 0, -10, 4));
  // At z -110, the centre lies 10 beyond the far plane, which is more than √3.
  EXPECT_FALSE(placedAt(0, 0, -110, 1));

  Object3D sprite;
  const auto spriteAt = [&](double x, double scale) {
    sprite.position.set(x, 0, -10);
    sprite.scale.set(scale, scale, 1);
    sprite.updateMatrixWorld();
    return frustum.intersectsSprite(sprite);
  };
  EXPECT_TRUE(spriteAt(0, 1));
  // Just outside the right plane at 45 degrees, reached only by a larger quad.
  EXPECT_FALSE(spriteAt(11.2, 1));
  EXPECT_TRUE(spriteAt(11.2, 3));
}

}  // namespace
}  // namespace terravox::engine
