#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/MathTestSupport.h"
#include "support/PickingTestSupport.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/objects/Line.h"
#include "terravox/engine/objects/LineLoop.h"
#include "terravox/engine/objects/LineSegments.h"
#include "terravox/engine/objects/Points.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;
using terravox_test::geometryOf;

// The corners of a 4 x 4 square in the plane z = 0, counter-clockwise from the origin.
const std::vector<Vector3> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

Raycaster withThreshold(double threshold) {
  Raycaster raycaster;
  raycaster.params["Line"] = platform::ValueMap{{"threshold", threshold}};
  raycaster.params["Points"] = platform::ValueMap{{"threshold", threshold}};
  return raycaster;
}

// The indices of the hits of a ray straight down the z axis through (x, y).
std::vector<int64_t> indicesAt(const Object3D::Pointer& node, double x, double y, double threshold = 0.1) {
  std::vector<int64_t> result;
  for (const Intersection& hit :
       terravox_test::pick(node, Vector3(x, y, 5), Vector3(0, 0, -1), withThreshold(threshold))) {
    result.push_back(hit.index());
  }
  return result;
}

std::shared_ptr<Line> lineOfKind(const std::string& kind, std::shared_ptr<BufferGeometry> geometry) {
  if (kind == "LineSegments") return std::make_shared<LineSegments>(geometry);
  if (kind == "LineLoop") return std::make_shared<LineLoop>(geometry);
  return std::make_shared<Line>(geometry);
}

TEST(Line, ConstructionAndClones) {
  const auto line = std::make_shared<Line>();
  EXPECT_EQ(line->type, "Line");
  ASSERT_NE(line->geometry, nullptr);
  EXPECT_EQ(line->geometry->attributes.size(), 0u);
  ASSERT_NE(std::dynamic_pointer_cast<LineBasicMaterial>(line->material.single()), nullptr);
  EXPECT_NE(std::make_shared<Line>()->material.single(), line->material.single());

  // Clones keep their kind, share geometry and material and clone the children (whatever the argument says).
  const auto geometry = geometryOf(square);
  const std::vector<std::shared_ptr<Object3D>> kinds{
      std::make_shared<Line>(geometry), std::make_shared<LineSegments>(geometry), std::make_shared<LineLoop>(geometry),
      std::make_shared<Points>(geometry, std::make_shared<PointsMaterial>())};
  for (const auto& node : kinds) {
    SCOPED_TRACE(node->type);
    node->add(std::make_shared<Object3D>());
    const Object3D::Pointer copy = node->clone(node->type == "Points");
    EXPECT_EQ(copy->type, node->type);
    const Object3D& copied = *copy;
    const Object3D& original = *node;
    EXPECT_EQ(typeid(copied), typeid(original));
    EXPECT_EQ(copy->geometry, geometry);
    EXPECT_EQ(copy->material, node->material);
    EXPECT_EQ(copy->children().size(), 1u);
  }
  EXPECT_TRUE(kinds[3]->clone(false)->children().empty());
}

TEST(LinePicking, SegmentsPerKind) {
  struct Case {
    const char* kind;
    size_t vertices;
    double x, y;
    std::vector<int64_t> indices;
  };
  const Case cases[] = {
      {"Line", 4, 2, 0, {0}},         {"Line", 4, 4, 2, {1}},         {"Line", 4, 2, 4, {2}},
      {"Line", 4, 0, 2, {}},          {"LineSegments", 4, 2, 0, {0}}, {"LineSegments", 4, 4, 2, {}},
      {"LineSegments", 4, 2, 4, {2}}, {"LineSegments", 4, 0, 2, {}},  {"LineLoop", 4, 2, 0, {0}},
      {"LineLoop", 4, 4, 2, {1}},     {"LineLoop", 4, 2, 4, {2}},     {"LineLoop", 4, 0, 2, {3}},
      {"LineLoop", 3, 2, 2, {2}},     {"LineSegments", 3, 4, 2, {}},  {"Line", 2, 4, 2, {}},
      {"LineLoop", 2, 2, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " of " + std::to_string(c.vertices) + " at " + std::to_string(c.x) + ", " +
                 std::to_string(c.y));
    const std::vector<Vector3> points(square.begin(), square.begin() + static_cast<ptrdiff_t>(c.vertices));
    EXPECT_EQ(indicesAt(lineOfKind(c.kind, geometryOf(points)), c.x, c.y), c.indices);
  }
}

TEST(LinePicking, IndexedLinesReportThePositionInTheIndex) {
  const auto line = std::make_shared<Line>(geometryOf(square, {3, 2, 1, 0}));
  EXPECT_EQ(indicesAt(line, 2, 4), (std::vector<int64_t>{0}));
  EXPECT_EQ(indicesAt(line, 2, 0), (std::vector<int64_t>{2}));
  const auto loop = std::make_shared<LineLoop>(geometryOf(square, {3, 2, 1, 0}));
  EXPECT_EQ(indicesAt(loop, 0, 2), (std::vector<int64_t>{3}));
}

TEST(LinePicking, HitRecordAndToleranceInTheLinesSpace) {
  // A unit segment scaled by 2: a threshold of 1 world unit is 0.5 in the line's space.
  const auto line = std::make_shared<Line>(geometryOf({{0, 0, 0}, {1, 0, 0}}));
  line->scale.set(2, 2, 2);
  line->updateMatrixWorld();
  const std::vector<Intersection> hits = terravox_test::pick(line, Vector3(1, 0.9, 5), Vector3(0, 0, -1));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hits[0].distance(), 5);
  expectVectorNear(hits[0].point(), 1, 0, 0, 1e-6);
  EXPECT_EQ(hits[0].index(), 0);
  EXPECT_FALSE(hits[0].face().has_value());
  EXPECT_EQ(hits[0].object(), line);
  EXPECT_TRUE(terravox_test::pick(line, Vector3(1, 1.1, 5), Vector3(0, 0, -1)).empty());

  // The tolerance comes from the node's own scale, not its world scale.
  const auto parent = std::make_shared<Object3D>();
  const auto inner = std::make_shared<Line>(geometryOf({{0, 0, 0}, {1, 0, 0}}));
  parent->add(inner);
  parent->scale.set(2, 2, 2);
  parent->updateMatrixWorld();
  EXPECT_EQ(terravox_test::pick(inner, Vector3(1, 1.9, 5), Vector3(0, 0, -1)).size(), 1u);

  Raycaster raycaster;
  raycaster.far = 4.5;
  EXPECT_TRUE(terravox_test::pick(line, Vector3(1, 0.9, 5), Vector3(0, 0, -1), raycaster).empty());
}

TEST(PointsPicking, HitsStrictlyWithinTheTolerance) {
  // Exactly at the tolerance a segment is hit and a point is not.
  const auto segment = std::make_shared<Line>(geometryOf({{-1, 1, 0}, {1, 1, 0}}));
  const auto points = std::make_shared<Points>(geometryOf({{0, 1, 0}, {3, 3, 0}}), std::make_shared<PointsMaterial>());
  EXPECT_EQ(indicesAt(segment, 0, 0, 1), (std::vector<int64_t>{0}));
  EXPECT_TRUE(indicesAt(points, 0, 0, 1).empty());
  EXPECT_EQ(indicesAt(points, 0, 0.5, 1), (std::vector<int64_t>{0}));

  // An indexed cloud reports the vertex number; the hit point is the ray's nearest point to the vertex.
  const auto indexed =
      std::make_shared<Points>(geometryOf({{0, 1, 0}, {3, 3, 0}}, {1, 0}), std::make_shared<PointsMaterial>());
  const std::vector<Intersection> hits = terravox_test::pick(indexed, Vector3(3.2, 3, 5), Vector3(0, 0, -1));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index(), 1);
  EXPECT_DOUBLE_EQ(hits[0].distance(), 5);
  expectVectorNear(hits[0].point(), 3.2, 3, 0, 1e-12);
}

// Ranges that end inside a segment, index values naming missing vertices and draw ranges past the data: what
// exists is tested and nothing past it is read (checked by the address sanitizer).
TEST(LinePicking, RangesReadNothingOutsideTheData) {
  const std::vector<Vector3> five{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {8, 8, 0}};
  // An odd count leaves the last vertex of segments untested.
  const auto segments = std::make_shared<LineSegments>(geometryOf(five));
  EXPECT_EQ(indicesAt(segments, 2, 4), (std::vector<int64_t>{2}));
  EXPECT_TRUE(indicesAt(segments, 2, 6).empty());

  auto geometry = geometryOf(square);
  geometry->setIndex(std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array::from({0, 1, 60000, 2, 3}), 1));
  geometry->drawRange = {0, 1000};
  const auto line = std::make_shared<Line>(geometry);
  EXPECT_EQ(indicesAt(line, 2, 0), (std::vector<int64_t>{0}));
  EXPECT_EQ(indicesAt(line, 2, 4), (std::vector<int64_t>{3}));
  EXPECT_TRUE(indicesAt(line, 4, 2).empty());
  const auto loop = std::make_shared<LineLoop>(geometry);
  EXPECT_EQ(indicesAt(loop, 0, 2), (std::vector<int64_t>{4}));
  const auto cloud = std::make_shared<Points>(geometry, std::make_shared<PointsMaterial>());
  EXPECT_EQ(indicesAt(cloud, 4, 4), (std::vector<int64_t>{2}));

  // A loop over part of the data closes back to the start of its range.
  geometry->drawRange = {1, 3};
  EXPECT_EQ(indicesAt(loop, 4, 2), (std::vector<int64_t>{3}));
  geometry->drawRange = {7, 10};
  EXPECT_TRUE(indicesAt(loop, 2, 0).empty());
  EXPECT_TRUE(indicesAt(cloud, 4, 4).empty());
}

}  // namespace
}  // namespace terravox::engine
