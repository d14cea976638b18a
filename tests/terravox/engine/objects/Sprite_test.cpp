/*
 * Checks how a sprite builds its geometry and how a ray picks it. Every sprite shares one indexed
 * unit quad, and each sprite without a material gets a default material of its own. The
 * SpritePicking fixture puts a perspective camera at z = 5 and casts rays down -z from that depth.
 * The quad's world extent then follows the material's size attenuation, the camera type, the
 * sprite's center, its scale and the material rotation. The raycaster's camera, near and far
 * settings decide whether a hit is reported at all.
 */
#include "terravox/engine/objects/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/MathTestSupport.h"
#include "support/PickingTestSupport.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/math/Vector2.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

// A perspective camera at (0, 0, 5) looking down -z, and rays parallel to its axis through (x, y).
class SpritePicking : public ::testing::Test {
 protected:
  // The camera's world matrix is brought up to date before it is handed to the raycaster, because
  // sprite picking places the quad relative to that camera.
  void SetUp() override {
    camera->position.set(0, 0, 5);
    camera->updateMatrixWorld();
    raycaster.camera = camera;
  }

  // Each call makes a new material, so tests never share one. The world matrix is updated before
  // returning because picking reads it, and a test that moves or scales the sprite must update it
  // again.
  std::shared_ptr<Sprite> sprite(bool sizeAttenuation = true, double rotation = 0) {
    auto material = std::make_shared<SpriteMaterial>();
    material->sizeAttenuation = sizeAttenuation;
    material->rotation = rotation;
    auto made = std::make_shared<Sprite>(material);
    made->updateMatrixWorld();
    return made;
  }

  // Rays start at z = 5, the camera's own depth. A sprite at the origin is therefore hit at
  // distance 5, and one at z = -5 at distance 10.
  std::vector<Intersection> at(const std::shared_ptr<Sprite>& node, double x, double y) {
    return terravox_test::pick(node, Vector3(x, y, 5), Vector3(0, 0, -1), raycaster);
  }
  bool hits(const std::shared_ptr<Sprite>& node, double x, double y) { return !at(node, x, y).empty(); }

  std::shared_ptr<Camera> camera = std::make_shared<PerspectiveCamera>();
  Raycaster raycaster;
};

TEST(Sprite, SharesOneQuad) {
  const Sprite first;
  const Sprite second;
  EXPECT_EQ(first.type, "Sprite");
  EXPECT_EQ(first.geometry, second.geometry);
  EXPECT_EQ(first.geometry, Sprite::sharedQuad());
  // Four corners indexed by six entries, which makes the quad two triangles.
  EXPECT_EQ(first.geometry->getAttribute("position")->count(), 4u);
  ASSERT_NE(first.geometry->index, nullptr);
  EXPECT_EQ(first.geometry->index->count(), 6u);
  const auto uv = first.geometry->getAttribute("uv");
  // Texture coordinates go around the quad starting at the bottom-left corner: (0,0), (1,0),
  // (1,1), (0,1).
  const double expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(uv->getX(i)->toDouble(), expected[i][0]);
    EXPECT_EQ(uv->getY(i)->toDouble(), expected[i][1]);
  }
  // Corner 2 sits at (0.5, 0.5, 0), so the quad spans -0.5..0.5. With the default center (0.5,
  // 0.5) the quad is centred on the sprite's origin.
  expectVectorNear(Vector3().fromBufferAttribute(*first.geometry->getAttribute("position"), 2), 0.5, 0.5, 0, 0);
  EXPECT_EQ(first.center.x, 0.5);
  EXPECT_EQ(first.center.y, 0.5);
  // Each sprite without a material gets its own; a material without size attenuation is the default.
  ASSERT_NE(std::dynamic_pointer_cast<SpriteMaterial>(first.material.single()), nullptr);
  EXPECT_NE(first.material.single(), second.material.single());
  EXPECT_FALSE(first.material.single()->sizeAttenuation);
}

// The clone is a plain Object3D. It keeps the name but has no geometry and no material, so it is
// no longer a Sprite.
TEST(Sprite, CloneIsAPlainNode) {
  const auto node = std::make_shared<Sprite>();
  node->name = "label";
  const Object3D::Pointer copy = node->clone();
  EXPECT_EQ(copy->type, "Object3D");
  EXPECT_EQ(copy->name, "label");
  EXPECT_EQ(copy->geometry, nullptr);
  EXPECT_TRUE(copy->material.isNull());
}

TEST_F(SpritePicking, BothTrianglesOfTheQuad) {
  const auto node = sprite();
  // The point (0.25, -0.25) lies in one triangle of the quad and (-0.25, 0.25) in the other, so
  // both triangles are tested.
  const std::vector<Intersection> first = at(node, 0.25, -0.25);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_DOUBLE_EQ(first[0].distance(), 5);
  expectVectorNear(first[0].point(), 0.25, -0.25, 0, 1e-9);
  EXPECT_EQ(first[0].object(), node);
  // A sprite hit carries no face.
  EXPECT_FALSE(first[0].face().has_value());
  EXPECT_TRUE(hits(node, -0.25, 0.25));
  // With attenuation the half-width is 0.5 world units, so x = 0.6 misses.
  EXPECT_FALSE(hits(node, 0.6, 0));
  // The raycast leaves the sprite's model-view matrix set for the camera.
  EXPECT_FLOAT_EQ(node->modelViewMatrix.elements[14], -5);
}

TEST_F(SpritePicking, WithoutSizeAttenuationTheQuadKeepsItsSizeOnScreen) {
  const auto node = sprite(false);
  // Without attenuation and at distance 5, the half-width lies between 2.4 and 2.6 world units. A
  // point at 0.6 now hits.
  EXPECT_TRUE(hits(node, 0.6, 0));
  EXPECT_TRUE(hits(node, 2.4, -2.4));
  EXPECT_FALSE(hits(node, 2.6, 0));

  // Twice as far away: picked over a quad twice as large in world units.
  node->position.set(0, 0, -5);
  node->updateMatrixWorld();
  EXPECT_TRUE(hits(node, 4.9, 4.9));
  EXPECT_FALSE(hits(node, 5.1, 0));
  // The ray runs from z = 5 to the sprite at z = -5, so the distance is 10.
  EXPECT_DOUBLE_EQ(at(node, 0, 0)[0].distance(), 10);

  // An orthographic camera does not scale by depth.
  auto flat = std::make_shared<OrthographicCamera>();
  flat->position.set(0, 0, 5);
  flat->updateMatrixWorld();
  raycaster.camera = flat;
  // Under the orthographic camera the half-width is back to 0.5: 0.4 hits and 0.6 misses.
  EXPECT_TRUE(hits(node, 0.4, 0));
  EXPECT_FALSE(hits(node, 0.6, 0));
}

TEST_F(SpritePicking, CenterScaleAndRotation) {
  auto node = sprite();
  // The center (0.5, 0) puts the bottom edge's midpoint at the origin, so the quad spans y = 0..1.
  // A point at 0.9 hits and one at -0.1 misses.
  node->center.set(0.5, 0);
  EXPECT_TRUE(hits(node, 0, 0.9));
  EXPECT_FALSE(hits(node, 0, -0.1));

  node = sprite();
  // The scale (2, 0.5) stretches the quad to x in -1..1 and y in -0.25..0.25.
  node->scale.set(2, 0.5, 1);
  node->updateMatrixWorld();
  EXPECT_TRUE(hits(node, 0.9, 0));
  EXPECT_FALSE(hits(node, 0, 0.4));
  // A quarter turn stands the wide quad upright, giving x in -0.25..0.25 and y in -1..1. So (0.9,
  // 0) misses, while (0, 0.9) and (0.2, -0.9) hit.
  const auto turned = sprite(true, M_PI / 2);
  turned->scale.set(2, 0.5, 1);
  turned->updateMatrixWorld();
  EXPECT_FALSE(hits(turned, 0.9, 0));
  EXPECT_TRUE(hits(turned, 0, 0.9));
  EXPECT_TRUE(hits(turned, 0.2, -0.9));
}

TEST_F(SpritePicking, NeedsACameraAndRespectsNearAndFar) {
  const auto node = sprite();
  // With no camera the sprite reports no hit.
  raycaster.camera = nullptr;
  EXPECT_FALSE(hits(node, 0, 0));
  raycaster.camera = camera;
  // The sprite is 5 away. A far limit of 4 excludes it, and so does a near limit of 5.5.
  raycaster.far = 4;
  EXPECT_FALSE(hits(node, 0, 0));
  raycaster.far = 6;
  raycaster.near = 5.5;
  EXPECT_FALSE(hits(node, 0, 0));
}

}  // namespace
}  // namespace terravox::engine
