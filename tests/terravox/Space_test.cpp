/*
 * Tests Space's probes over a small terrain: the ground height under a point, the roof height
 * above or below it, and the wall distance along a step. It also covers how terrain pieces are
 * sorted into groups by name and how scene and game coordinates convert. SetUp builds the pieces
 * and ready() hands them to Camera and Space; the first test calls neither, so it sees Space
 * before init. A random test checks the probes against the brute-force ray casts of
 * TerrainTestSupport.
 */
#include "terravox/Space.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "TerrainTestSupport.h"
#include "support/GameWorld.h"
#include "terravox/Camera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using engine::Vector3;
using terravox_test::GameWorld;

// Compares components exactly, since the conversions are expected to give exact values.
void expectVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

class SpaceProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    terrain = std::make_shared<engine::Group>();
    terrain->add(terravox_test::flatPiece("surface_street", 1, -50, 50, -50, 50));
    // The bridge at height 5 crosses the street at 1 over x from -5 to 5.
    terrain->add(terravox_test::flatPiece("surface_bridge", 5, -5, 5, -50, 50));
    terrain->add(terravox_test::flatPiece("surface_tower", 30, 55, 65, -5, 5));
    terrain->add(terravox_test::wallPiece("wall_house", 10, 0, 20, -50, 50));
    // Double-sided, so rays from below and from above both meet the roof.
    auto roof = terravox_test::flatPiece("roof_house", 4, 10, 20, -10, 10);
    roof->material.single()->side = engine::DoubleSide;
    terrain->add(roof);
    terrain->add(terravox_test::flatPiece("roof_cellar", -2, 30, 40, -10, 10));
    // The tree covers the whole street at height 8 but belongs to no group, so no probe sees it.
    terrain->add(terravox_test::flatPiece("tree", 8, -50, 50, -50, 50));
    terrain->updateMatrixWorld(true);
  }

  void ready() {
    Camera::init(camera, 800, 600);
    Space::init(terrain, std::make_shared<engine::Scene>());
  }

  GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
  std::shared_ptr<engine::Group> terrain;
};

TEST_F(SpaceProbes, BeforeInitGroundIsZeroAndRoofAndWallAreMissing) {
  // Before Space::init the probes give their empty answers: 0 for the ground, -1 for a roof and
  // for a wall.
  EXPECT_EQ(Space::localIntersectSurface(0, 0), 0);
  EXPECT_EQ(Space::roofInteresectDistance(15, 0, 0), -1);
  EXPECT_EQ(Space::wallIntersectDistance(0, 1, 0, -1, 1, 0), -1);
  // The ground needs the camera's height once there is ground to find.
  Space::init(terrain, std::make_shared<engine::Scene>());
  EXPECT_THROW(Space::localIntersectSurface(0, 0), std::logic_error);
}

TEST_F(SpaceProbes, GroupsKeepOnlyTheirNamedChildren) {
  ready();
  // Here the three surface_ pieces, the two roof_ pieces and wall_house are kept; the tree joins
  // no group.
  EXPECT_EQ(Space::surfaceGroup()->children().size(), 3u);
  EXPECT_EQ(Space::roofGroup()->children().size(), 2u);
  ASSERT_EQ(Space::wallGroup()->children().size(), 1u);
  EXPECT_EQ(Space::wallGroup()->children()[0]->name, "wall_house");
  // Clones, never the scene's own meshes.
  EXPECT_NE(Space::roofGroup()->children()[0], terrain->children()[4]);
}

TEST_F(SpaceProbes, GroundUnderABridgeDependsOnTheCameraHeight) {
  ready();
  struct Case {
    const char* what;
    double cameraY, x, z, ground;
  };
  // Rays start 0.3, 10.3 and 20.3 above the camera: at camera height 9 the highest starts at 29.3,
  // below the tower's 30, while at 10 it starts at 30.3 and finds 30.
  const Case cases[] = {
      {"camera above the bridge finds the bridge", 6, 0, 0, 5},
      {"camera under the bridge finds the street", 2, 0, 0, 1},
      {"beside the bridge the street", 6, -10, 0, 1},
      {"beyond the terrain 0", 2, 500, 500, 0},
      {"ground 21 above the camera is not found", 9, 60, 0, 0},
      {"ground 20 above the camera is found by the third ray", 10, 60, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera->position.y = c.cameraY;
    EXPECT_EQ(Space::localIntersectSurface(c.x, c.z), c.ground);
    // The same answer must come from the engine's ray caster over the surface group.
    EXPECT_EQ(Space::localIntersectSurface(c.x, c.z),
              terravox_test::bruteForceGround(*Space::surfaceGroup(), c.x, c.z, c.cameraY));
  }
}

TEST_F(SpaceProbes, ConversionsSwapHeightAndNorth) {
  ready();
  camera->position.y = 999;
  // Scene (x, y, z) is game (x, -z, y): height moves to z and scene z becomes north with its sign
  // flipped.
  expectVector(Space::localToWorld(1, 2, 3), Vector3(1, -3, 2));
  expectVector(Space::worldToLocalSurface(10, 20, 0.5), Vector3(10, 1.5, -20));
  // At x 500 no ground lies under the point, so the height is 0 + 0.5.
  expectVector(Space::worldToLocalSurface(500, 20, 0.5), Vector3(500, 0.5, -20));
}

TEST_F(SpaceProbes, RoofIsFoundAboveOrJustBelow) {
  ready();
  struct Case {
    const char* what;
    double y, answer;
  };
  const Case cases[] = {
      {"roof above", 2, 4},
      {"standing on the roof: the down ray from +1.5", 4.2, 4},
      {"high above the roof: the down ray still finds it", 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Space::roofInteresectDistance(15, c.y, 0), c.answer);
  }
  // At x 0 no roof covers the point, so the answer is -1.
  EXPECT_EQ(Space::roofInteresectDistance(0, 2, 0), -1);
  // A roof below 0 answers its height, which the indoors test takes as no roof.
  EXPECT_EQ(Space::roofInteresectDistance(35, 0, 0), -2);
}

TEST_F(SpaceProbes, WallDistanceRunsAlongTheUnnormalisedStepFromTheLoweredCamera) {
  ready();
  Space::walloffset = 0.01;
  camera->position.set(9.5, 2, 0);
  // A step of 0.1 towards the wall: the distance is measured along the ray, whatever its length.
  EXPECT_DOUBLE_EQ(Space::distanceWall(9.4, 2, 0), std::hypot(0.5, 0.5 * 0.01 / 0.1));
  const auto hit = terravox_test::firstHit(*Space::wallGroup(), Vector3(9.5, 1.99, 0), Vector3(0.1, -0.01, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(Space::distanceWall(9.4, 2, 0), hit->distance());
  // Walking away from the wall.
  EXPECT_EQ(Space::distanceWall(9.6, 2, 0), -1);
}

TEST(SpaceProbeEquality, ThousandRandomRaysEqualTheRayCastersAnswers) {
  GameWorld world;
  // A fixed seed makes every run draw the same terrain and rays.
  std::mt19937 random(1522);
  auto terrain = std::make_shared<engine::Group>();
  auto front = terravox_test::bumpyPiece("surface_wall_a", 12, 20, 3, engine::FrontSide, random);
  auto back = terravox_test::bumpyPiece("surface_wall_b", 9, 15, 2, engine::BackSide, random);
  auto both = terravox_test::bumpyPiece("surface_wall_c", 7, 10, 4, engine::DoubleSide, random);
  back->position.set(-10, 1, 3);
  back->rotation.setY(0.7);
  both->position.set(3, -1, -12);
  both->scale.set(1.5, 0.5, 2);
  // Front-, back- and double-sided pieces, moved, turned and scaled, so the probes must handle
  // every side and world matrix.
  both->rotation.setX(0.3);
  for (const auto& mesh : {front, back, both}) terrain->add(mesh);
  terrain->updateMatrixWorld(true);
  auto camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
  Camera::init(camera, 800, 600);
  Space::init(terrain, std::make_shared<engine::Scene>());

  std::uniform_real_distribution<double> coordinate(-25, 25);
  std::uniform_real_distribution<double> height(-6, 12);
  std::uniform_real_distribution<double> component(-1, 1);
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    const Vector3 origin(coordinate(random), height(random), coordinate(random));
    // Aimed at the terrain's area, so that most rays meet it; the step towards the aim is a tenth of the way.
    const Vector3 aim(coordinate(random) * 0.6 + 5, component(random) * 3, coordinate(random) * 0.6 + 5);
    // The previous point lies a tenth of the way back from the origin, opposite the aim, so the
    // step from it to the origin is a tenth of the way to the aim.
    const Vector3 previous(origin.x - (aim.x - origin.x) * 0.1, origin.y - (aim.y - origin.y) * 0.1,
                           origin.z - (aim.z - origin.z) * 0.1);
    const auto reference = terravox_test::firstHit(*Space::wallGroup(), origin,
                                                   Vector3(origin.x - previous.x, origin.y - previous.y, origin.z - previous.z));
    const double distance =
        Space::wallIntersectDistance(origin.x, origin.y, origin.z, previous.x, previous.y, previous.z);
    EXPECT_EQ(distance, reference ? reference->distance() : -1);
    hits += reference ? 1 : 0;

    // The ground probe depends on the camera's height, so the camera is moved to each ray's
    // height.
    camera->position.y = origin.y;
    EXPECT_EQ(Space::localIntersectSurface(origin.x, origin.z),
              terravox_test::bruteForceGround(*Space::surfaceGroup(), origin.x, origin.z, origin.y));
  }
  // The rays must meet the terrain often enough for the comparison to mean something.
  EXPECT_GT(hits, 80);
}

}  // namespace
}  // namespace terravox
