/*
 * Tests for Raycaster and its hit records. They cover the defaults and params, setting the ray
 * directly or from perspective and orthographic cameras, and walking a node list with or without
 * children. They also cover sorting hits by distance and building Intersection and Face from value
 * maps. FixedHits reports preset distances, so the walk and the sort can be checked without any
 * geometry. Each camera gets updateMatrixWorld after being placed and before setFromCamera, so the
 * ray comes from its current matrices.
 */
#include "terravox/engine/core/Raycaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/objects/Group.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

// A node whose own test reports hits at fixed distances, so that the walk and the sort can be watched.
class FixedHits : public Object3D {
 public:
  explicit FixedHits(std::vector<double> distances) : distances_(std::move(distances)) {}
  // Counts its own calls and appends one hit per preset distance, with the point on the x axis at
  // that distance. The hit is tied to this node through shared_from_this, so the node has to be
  // owned by a shared_ptr, as make_shared does below.
  void raycast(const Raycaster&, std::vector<Intersection>& intersects) override {
    ++tests;
    for (double d : distances_) intersects.emplace_back(d, Vector3(d, 0, 0), shared_from_this());
  }
  // How many times this node's own test ran.
  int tests = 0;

 private:
  std::vector<double> distances_;
};

// Keeps only the distances, in result order, so a whole sorted result can be compared with one
// expected vector.
std::vector<double> distances(const std::vector<Intersection>& hits) {
  std::vector<double> result;
  for (const Intersection& hit : hits) result.push_back(hit.distance());
  return result;
}

TEST(Raycaster, Defaults) {
  const Raycaster raycaster;
  expectVectorNear(raycaster.ray.origin, 0, 0, 0, 0);
  expectVectorNear(raycaster.ray.direction, 0, 0, -1, 0);
  EXPECT_EQ(raycaster.near, 0);
  // Far is positive infinity by default, so no hit is cut off by distance.
  EXPECT_TRUE(std::isinf(raycaster.far) && raycaster.far > 0);
  EXPECT_EQ(raycaster.layers.mask, 1u);
  EXPECT_EQ(raycaster.camera, nullptr);
  // Only Line and Points carry a threshold; asking threshold() for a kind without one, such as
  // Mesh, throws invalid_argument.
  EXPECT_EQ(platform::Value(raycaster.params).toJson(),
            R"({"Mesh":{},"Line":{"threshold":1},"LOD":{},"Points":{"threshold":1},"Sprite":{}})");
  EXPECT_EQ(raycaster.threshold("Line"), 1);
  EXPECT_EQ(raycaster.threshold("Points"), 1);
  EXPECT_THROW(raycaster.threshold("Mesh"), std::invalid_argument);
}

TEST(Raycaster, SetKeepsTheDirectionAsGiven) {
  Raycaster raycaster;
  // The direction (0, 0, -2) is stored with its length of 2, not normalised.
  raycaster.set(Vector3(1, 2, 3), Vector3(0, 0, -2));
  expectVectorNear(raycaster.ray.origin, 1, 2, 3, 0);
  expectVectorNear(raycaster.ray.direction, 0, 0, -2, 0);
}

TEST(Raycaster, SetFromCamera) {
  Raycaster raycaster;
  auto camera = std::make_shared<PerspectiveCamera>(60, 1.5, 0.1, 100);
  camera->updateMatrixWorld();
  raycaster.setFromCamera(Vector2(0, 0), camera);
  expectVectorNear(raycaster.ray.origin, 0, 0, 0, 1e-12);
  expectVectorNear(raycaster.ray.direction, 0, 0, -1, 1e-6);
  EXPECT_EQ(raycaster.camera, camera);

  // A moved and turned camera: the view centre looks at what the camera looks at, the top right corner along the
  // frustum's corner edge.
  camera->position.set(1, 2, 3);
  camera->lookAt(Vector3(4, 2, -1));
  camera->updateMatrixWorld();
  raycaster.setFromCamera(Vector2(0, 0), camera);
  expectVectorNear(raycaster.ray.origin, 1, 2, 3, 1e-6);
  // From (1, 2, 3) towards (4, 2, -1) the offset is (3, 0, -4), of length 5, giving (0.6, 0,
  // -0.8).
  expectVectorNear(raycaster.ray.direction, 0.6, 0, -0.8, 1e-6);
  raycaster.setFromCamera(Vector2(1, 1), camera);
  // With a 60 degree fov, the half height at view depth 1 is tan 30 ≈ 0.577, and aspect 1.5 makes
  // the half width ≈ 0.866. That corner is normalised in view space and then turned into world
  // space by the camera's world matrix.
  const double halfHeight = std::tan(30 * M_PI / 180);
  Vector3 corner(1.5 * halfHeight, halfHeight, -1);
  corner.normalize().transformDirection(camera->matrixWorld);
  expectVectorNear(raycaster.ray.direction, corner.x, corner.y, corner.z, 1e-6);

  // An orthographic camera gets the same ray from its position through the unprojected point (at view depth
  // -8.5 for the depth 0.5 between near 1 and far 11), not a ray parallel to its axis.
  auto box = std::make_shared<OrthographicCamera>(-2, 2, 1, -1, 1, 11);
  box->updateMatrixWorld();
  raycaster.setFromCamera(Vector2(0.5, 0), box);
  expectVectorNear(raycaster.ray.origin, 0, 0, 0, 1e-12);
  // NDC x of 0.5 between left -2 and right 2 lands at x = 1.
  const Vector3 slanted = Vector3(1, 0, -8.5).normalize();
  expectVectorNear(raycaster.ray.direction, slanted.x, slanted.y, slanted.z, 1e-6);
  EXPECT_EQ(raycaster.camera, box);
}

TEST(Raycaster, WalksNodesAndChildren) {
  const Raycaster raycaster;
  // An empty list gives an empty result.
  EXPECT_TRUE(raycaster.intersectObjects({}, true).empty());

  auto group = std::make_shared<Group>();
  auto near = std::make_shared<FixedHits>(std::vector<double>{5});
  auto far = std::make_shared<FixedHits>(std::vector<double>{2});
  group->add(near);
  near->add(far);
  const std::vector<Object3D::Pointer> list{group};
  // Without recursion only the group's own test runs, and the group reports no hits.
  EXPECT_TRUE(raycaster.intersectObjects(list, false).empty());
  const std::vector<Intersection> hits = raycaster.intersectObjects(list, true);
  // Hits come back ascending: far's hit at 2 is found after near's 5 but sorts first.
  EXPECT_EQ(distances(hits), (std::vector<double>{2, 5}));
  EXPECT_EQ(hits[0].object(), far);

  // The layer test gates a node's own test only, and visibility is not looked at.
  near->layers.mask = 2;
  far->visible = false;
  // Near's mask 2 shares no bit with the default mask 1, so its 5 drops out. Its child far is
  // still walked and hits even though it is invisible.
  EXPECT_EQ(distances(raycaster.intersectObjects(list, true)), (std::vector<double>{2}));
  Raycaster second;
  // Mask 3 shares bit 2 with near, so both hits return.
  second.layers.mask = 3;
  EXPECT_EQ(distances(second.intersectObjects(list, true)), (std::vector<double>{2, 5}));
}

TEST(Raycaster, SortIsStableWithNaNLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto first = std::make_shared<FixedHits>(std::vector<double>{3, nan, 1, 3});
  auto second = std::make_shared<FixedHits>(std::vector<double>{3, nan, 0.5});
  const std::vector<Intersection> hits =
      Raycaster().intersectObjects(std::vector<Object3D::Pointer>{first, second}, false);
  // Seven hits in all: four from first and three from second.
  ASSERT_EQ(hits.size(), 7u);
  EXPECT_EQ(distances(std::vector<Intersection>(hits.begin(), hits.begin() + 5)),
            (std::vector<double>{0.5, 1, 3, 3, 3}));
  // Equal distances keep the order found: first's two hits at 3, then second's.
  EXPECT_EQ(hits[2].object(), first);
  EXPECT_EQ(hits[3].object(), first);
  EXPECT_EQ(hits[4].object(), second);
  // NaN distances sort after every number.
  EXPECT_TRUE(std::isnan(hits[5].distance()) && std::isnan(hits[6].distance()));

  const auto o = std::make_shared<Object3D>();
  // ascSort returns 1 when a's distance is greater than or equal to b's and -1 when it is smaller.
  // The equal case still gives 1, while the sort above keeps found order for ties.
  EXPECT_EQ(Raycaster::ascSort(Intersection(5, Vector3(), o), Intersection(2, Vector3(), o)), 1);
  EXPECT_EQ(Raycaster::ascSort(Intersection(2, Vector3(), o), Intersection(5, Vector3(), o)), -1);
  EXPECT_EQ(Raycaster::ascSort(Intersection(2, Vector3(), o), Intersection(2, Vector3(), o)), 1);
}

TEST(Intersection, FromMap) {
  const auto o = std::make_shared<Object3D>();
  // The point is handed over as a PropertyHandle, and the object as a Value wrapping the pointer.
  const Intersection hit(platform::ValueMap{
      {"distance", 3.5}, {"point", PropertyHandle<Vector3>::of(Vector3(1, 2, 3))}, {"object", platform::Value(o)}});
  EXPECT_EQ(hit.distance(), 3.5);
  expectVectorNear(hit.point(), 1, 2, 3, 0);
  EXPECT_EQ(hit.object(), o);
  // An absent face reads as an empty optional, while an absent index, distance or object throws
  // runtime_error only when read, not at construction.
  EXPECT_FALSE(hit.face().has_value());
  EXPECT_THROW(hit.index(), std::runtime_error);
  EXPECT_THROW(Intersection(platform::ValueMap{}).distance(), std::runtime_error);
  EXPECT_THROW(Intersection(platform::ValueMap{}).object(), std::runtime_error);

  Face face;
  face.a = 7;
  face.normal = Vector3(0, 1, 0);
  // A null faceIndex is accepted.
  const Intersection full(platform::ValueMap{{"instanceId", 1},
                                             {"distance", 2},
                                             {"distanceToRay", 0.25},
                                             {"point", PropertyHandle<Vector3>::of(Vector3())},
                                             {"index", 4},
                                             {"face", PropertyHandle<Face>::of(face)},
                                             {"faceIndex", nullptr},
                                             {"object", platform::Value(o)},
                                             {"uv", PropertyHandle<Vector2>::of(Vector2(0.5, 0.5))}});
  EXPECT_EQ(full.distance(), 2);
  EXPECT_EQ(full.index(), 4);
  ASSERT_TRUE(full.face().has_value());
  EXPECT_EQ(full.face()->a, 7);

  // Keys that are dropped are still checked for their kind.
  const std::pair<const char*, platform::Value> wrongKinds[] = {{"instanceId", "one"},
                                                                {"distance", "far"},
                                                                {"distanceToRay", "near"},
                                                                {"point", 1.5},
                                                                {"index", "four"},
                                                                {"face", 1.5},
                                                                {"faceIndex", "no"},
                                                                {"object", 1.5},
                                                                {"uv", 1.5},
                                                                {"uv2", PropertyHandle<Vector3>::of(Vector3())}};
  // Each key with a value of the wrong kind throws invalid_argument at construction, including uv2
  // given a Vector3 handle.
  for (const auto& [key, value] : wrongKinds) {
    EXPECT_THROW(Intersection(platform::ValueMap{{key, value}}), std::invalid_argument) << key;
  }
}

TEST(Face, FromJson) {
  // The fraction of b is dropped, so 2.9 reads as 2.
  const Face face = Face::fromJSON(platform::ValueMap{
      {"a", 1}, {"b", 2.9}, {"c", 3}, {"normal", PropertyHandle<Vector3>::of(Vector3(0, 0, 1))}, {"materialIndex", 0}});
  EXPECT_EQ(face.a, 1);
  EXPECT_EQ(face.b, 2);
  EXPECT_EQ(face.c, 3);
  ASSERT_TRUE(face.normal.has_value());
  expectVectorNear(*face.normal, 0, 0, 1, 0);
  // A null normal gives a Face with no normal.
  EXPECT_FALSE(
      Face::fromJSON(platform::ValueMap{{"a", 1}, {"b", 2}, {"c", 3}, {"normal", nullptr}, {"materialIndex", 0}})
          .normal.has_value());
  // Leaving out normal and materialIndex, or giving a number as normal, throws invalid_argument.
  EXPECT_THROW(Face::fromJSON(platform::ValueMap{{"a", 1}, {"b", 2}, {"c", 3}}), std::invalid_argument);
  EXPECT_THROW(Face::fromJSON(platform::ValueMap{{"a", 1}, {"b", 2}, {"c", 3}, {"normal", 1}, {"materialIndex", 0}}),
               std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
