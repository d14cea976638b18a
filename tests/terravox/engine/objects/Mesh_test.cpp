#include "terravox/engine/objects/Mesh.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "support/PickingTestSupport.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;
using terravox_test::geometryOf;
using terravox_test::pick;

std::shared_ptr<Material> sided(int side) {
  auto material = std::make_shared<MeshBasicMaterial>();
  material->side = side;
  return material;
}

// Two triangles side by side in the plane z = 0, counter-clockwise seen from +z: x in 0..1 and x in 2..3.
std::vector<Vector3> twoTriangles() {
  return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
}

// Rays straight down the z axis through the first and the second triangle.
std::vector<Intersection> pickFirst(const Object3D::Pointer& node) {
  return pick(node, Vector3(0.25, 0.25, 5), Vector3(0, 0, -1));
}
std::vector<Intersection> pickSecond(const Object3D::Pointer& node) {
  return pick(node, Vector3(2.25, 0.25, 5), Vector3(0, 0, -1));
}

TEST(Mesh, Construction) {
  const auto mesh = std::make_shared<Mesh>();
  EXPECT_EQ(mesh->type, "Mesh");
  ASSERT_NE(mesh->geometry, nullptr);
  EXPECT_TRUE(mesh->material.isNull());
  EXPECT_FALSE(mesh->morphTargetInfluences.has_value());
  EXPECT_FALSE(mesh->morphTargetDictionary.has_value());
  // Without a material nothing is hit.
  mesh->geometry = geometryOf(twoTriangles());
  EXPECT_TRUE(pickFirst(mesh).empty());
}

TEST(Mesh, MorphTargetsFromTheFirstList) {
  auto geometry = geometryOf(twoTriangles());
  auto smile = terravox_test::pointAttribute(twoTriangles());
  smile->name = "smile";
  auto unnamed = terravox_test::pointAttribute(twoTriangles());
  geometry->morphAttributes.set("position", {smile, unnamed});
  const auto mesh = std::make_shared<Mesh>(geometry, sided(FrontSide));
  EXPECT_EQ(*mesh->morphTargetInfluences, (std::vector<double>{0, 0}));
  EXPECT_EQ(*mesh->morphTargetDictionary, (std::map<std::string, int>{{"smile", 0}, {"1", 1}}));
}

TEST(Mesh, CloneSharesGeometryAndMaterialWithoutChildren) {
  auto geometry = geometryOf(twoTriangles());
  geometry->morphAttributes.set("position", {terravox_test::pointAttribute(twoTriangles())});
  const auto material = sided(FrontSide);
  const auto mesh = std::make_shared<Mesh>(geometry, material);
  mesh->name = "m";
  mesh->add(std::make_shared<Object3D>());
  (*mesh->morphTargetInfluences)[0] = 0.5;

  const auto copy = std::dynamic_pointer_cast<Mesh>(mesh->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type, "Mesh");
  EXPECT_EQ(copy->name, "m");
  EXPECT_TRUE(copy->children().empty());
  EXPECT_EQ(copy->geometry, geometry);
  EXPECT_EQ(copy->material.single(), material);
  EXPECT_EQ(*copy->morphTargetInfluences, (std::vector<double>{0.5}));
  (*copy->morphTargetInfluences)[0] = 1;
  EXPECT_EQ((*mesh->morphTargetInfluences)[0], 0.5);
}

TEST(Mesh, JsonNamesGeometryAndMaterial) {
  const auto material = sided(FrontSide);
  const auto mesh = std::make_shared<Mesh>(geometryOf(twoTriangles()), material);
  platform::Console::Capture capture;
  const platform::ValueMap json = mesh->toJSON();
  EXPECT_EQ(json.at("object").at("geometry"), platform::Value(mesh->geometry->uuid));
  EXPECT_EQ(json.at("object").at("material"), platform::Value(material->uuid));
  EXPECT_EQ(json.at("geometries").size(), 1u);
  EXPECT_EQ(json.at("materials").size(), 1u);
}

TEST(MeshPicking, SidesAndDistances) {
  const auto mesh = std::make_shared<Mesh>(geometryOf(twoTriangles()), sided(FrontSide));
  mesh->position.set(0, 0, -1);
  mesh->updateMatrixWorld();
  const auto fromBack = [&] { return pick(mesh, Vector3(0.25, 0.25, -6), Vector3(0, 0, 1)); };

  std::vector<Intersection> hits = pickFirst(mesh);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hits[0].distance(), 6);
  expectVectorNear(hits[0].point(), 0.25, 0.25, -1, 1e-6);
  expectVectorNear(*hits[0].face()->normal, 0, 0, 1, 1e-12);
  EXPECT_TRUE(fromBack().empty());

  mesh->material = sided(BackSide);
  EXPECT_TRUE(pickFirst(mesh).empty());
  ASSERT_EQ(fromBack().size(), 1u);
  EXPECT_DOUBLE_EQ(fromBack()[0].distance(), 5);

  mesh->material = sided(DoubleSide);
  EXPECT_EQ(pickFirst(mesh).size(), 1u);
  EXPECT_EQ(fromBack().size(), 1u);

  // Hits beyond far or before near are dropped; distances are in world units even under a scale.
  Raycaster raycaster;
  raycaster.far = 5.5;
  EXPECT_TRUE(pick(mesh, Vector3(0.25, 0.25, 5), Vector3(0, 0, -1), raycaster).empty());
  raycaster.far = 6.5;
  raycaster.near = 6.1;
  EXPECT_TRUE(pick(mesh, Vector3(0.25, 0.25, 5), Vector3(0, 0, -1), raycaster).empty());
  mesh->scale.set(2, 2, 2);
  mesh->updateMatrixWorld();
  hits = pick(mesh, Vector3(0.5, 0.5, 5), Vector3(0, 0, -1));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hits[0].distance(), 6);
}

TEST(MeshPicking, DrawRangeSelectsTriangles) {
  auto geometry = geometryOf(twoTriangles());
  const auto mesh = std::make_shared<Mesh>(geometry, sided(FrontSide));
  geometry->drawRange = {3, 3};
  EXPECT_TRUE(pickFirst(mesh).empty());
  EXPECT_EQ(pickSecond(mesh).size(), 1u);
  // A range that ends inside a triangle leaves that triangle out.
  geometry->drawRange = {0, 5};
  EXPECT_EQ(pickFirst(mesh).size(), 1u);
  EXPECT_TRUE(pickSecond(mesh).empty());
  geometry->drawRange = {-3, 6};
  EXPECT_EQ(pickFirst(mesh).size(), 1u);
}

TEST(MeshPicking, GroupsChooseTheirMaterial) {
  auto geometry = geometryOf(twoTriangles(), {0, 1, 2, 3, 4, 5});
  const auto mesh = std::make_shared<Mesh>(geometry, MaterialSlot::List{sided(BackSide), sided(FrontSide)});
  // A list without groups is never hit.
  EXPECT_TRUE(pickFirst(mesh).empty());
  EXPECT_TRUE(pickSecond(mesh).empty());

  geometry->addGroup(0, 3, 0);
  geometry->addGroup(3, 3, 1);
  EXPECT_TRUE(pickFirst(mesh).empty());  // back side only
  EXPECT_EQ(pickSecond(mesh).size(), 1u);

  // Triangles outside every group are not tested; a group naming a material the list lacks is skipped.
  geometry->groups.clear();
  geometry->addGroup(3, 3, 1);
  geometry->addGroup(0, 3, 2);
  geometry->addGroup(0, 3, -1);
  EXPECT_TRUE(pickFirst(mesh).empty());
  EXPECT_EQ(pickSecond(mesh).size(), 1u);
}

TEST(MeshPicking, MorphedPositions) {
  auto geometry = geometryOf(twoTriangles());
  std::vector<Vector3> shifted;
  for (const Vector3& p : twoTriangles()) shifted.push_back(Vector3(p).add(Vector3(0, 0, 2)));
  geometry->morphAttributes.set("position", {terravox_test::pointAttribute(shifted)});
  const auto mesh = std::make_shared<Mesh>(geometry, sided(FrontSide));
  EXPECT_DOUBLE_EQ(pickFirst(mesh)[0].distance(), 5);  // weight 0: the base positions
  (*mesh->morphTargetInfluences)[0] = 0.5;
  EXPECT_DOUBLE_EQ(pickFirst(mesh)[0].distance(), 4);
  geometry->morphTargetsRelative = true;
  EXPECT_DOUBLE_EQ(pickFirst(mesh)[0].distance(), 4);  // offsets (p + 2z) / 2 from p's z of 0
  // Fewer weights than targets use only those weights.
  mesh->morphTargetInfluences = std::vector<double>{};
  EXPECT_DOUBLE_EQ(pickFirst(mesh)[0].distance(), 5);
}

// What a geometry may hold that names data it does not have: picking reads none of it (checked by the address
// sanitizer) and still finds the triangles that are whole.
TEST(MeshPicking, ReadsNothingOutsideTheData) {
  auto geometry = geometryOf(twoTriangles());
  terravox_gl::Uint32Array index = terravox_gl::Uint32Array::from({0, 1, 2, 3, 4, 99, 3, 4, 5, 0, 1});
  geometry->setIndex(std::make_shared<Uint32BufferAttribute>(std::move(index), 1));
  const auto mesh = std::make_shared<Mesh>(geometry, MaterialSlot::List{sided(FrontSide)});
  geometry->addGroup(0, 100, 0);
  geometry->addGroup(9, 1000, 0);
  geometry->addGroup(-5, 8, 0);
  EXPECT_EQ(pickFirst(mesh).size(), 2u);
  EXPECT_EQ(pickSecond(mesh).size(), 1u);

  // A short morph target limits the vertices that can be picked while its weight is not 0.
  std::vector<Vector3> shortTarget = twoTriangles();
  shortTarget.resize(4);
  geometry->morphAttributes.set("position", {terravox_test::pointAttribute(shortTarget)});
  mesh->updateMorphTargets();
  (*mesh->morphTargetInfluences)[0] = 0.5;
  EXPECT_EQ(pickFirst(mesh).size(), 2u);
  EXPECT_TRUE(pickSecond(mesh).empty());
}

}  // namespace
}  // namespace terravox::engine
