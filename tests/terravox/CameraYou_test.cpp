/*
 * Tests the game camera and the player module You. Camera calls fail with std::logic_error before
 * Camera::init, and turn and pitch must give the same look direction and quaternion as glm's
 * yaw-then-pitch. You records a move only when the ground position changes, answers indoors from
 * the room's keys, and unblocks movement after a delay. Space::placeBeforeCamera is also checked.
 * The fixture makes a terrain whose only piece is a flat, double-sided roof.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <stdexcept>

#include "TerrainTestSupport.h"
#include "support/GameWorld.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"

namespace terravox {
namespace {

using engine::Vector3;

class Player : public ::testing::Test {
 protected:
  Player() {
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    Camera::init(camera, 800, 600);
    auto terrain = std::make_shared<engine::Group>();
    // In the autoindoors case below, this roof counts as overhead at the origin but not at x 20.
    auto roof = terravox_test::flatPiece("roof_hall", 3, -5, 5, -5, 5);
    roof->material.single()->side = engine::DoubleSide;
    terrain->add(roof);
    terrain->updateMatrixWorld(true);
    Space::init(terrain, std::make_shared<engine::Scene>());
  }

  // Where the camera looks, in world compass terms (x east, y north, z up).
  Vector3 lookDirection() {
    // The camera looks along its local -z. That vector is turned by the camera's quaternion, then
    // mapped into world compass axes.
    Vector3 forward(0, 0, -1);
    forward.applyQuaternion(camera->quaternion);
    return Space::localToWorld(forward.x, forward.y, forward.z);
  }

  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
};

TEST(GameCamera, NeedsInitBeforeUse) {
  terravox_test::GameWorld world;
  EXPECT_THROW(Camera::setTurn(10), std::logic_error);
  EXPECT_THROW(You::getWorldPos(), std::logic_error);
}

TEST_F(Player, HeadingAndPitchTurnTheCameraLikeGlm) {
  struct Case {
    double turn, pitch;
  };
  // A turn of 370 checks that the stored turn is kept as given (not wrapped), while the look
  // matches a turn of 10.
  for (const Case c : {Case{0, 0}, Case{90, 0}, Case{370, 0}, Case{-45, 12}, Case{200, -20}}) {
    SCOPED_TRACE(testing::Message() << "turn " << c.turn << " pitch " << c.pitch);
    Camera::setPitch(c.pitch);
    Camera::setTurn(c.turn);
    EXPECT_EQ(Camera::turn, c.turn);
    const double h = glm::radians(c.turn);
    const double p = glm::radians(c.pitch);
    // Heading 0 looks north (+y), 90 east (+x); a positive pitch looks up.
    const Vector3 look = lookDirection();
    EXPECT_NEAR(look.x, std::sin(h) * std::cos(p), 1e-6);
    EXPECT_NEAR(look.y, std::cos(h) * std::cos(p), 1e-6);
    EXPECT_NEAR(look.z, std::sin(p), 1e-6);
    // The same rotation as glm's yaw-then-pitch.
    const glm::dquat reference = glm::quat_cast(glm::eulerAngleYX(-h, p));
    // q and -q are the same rotation, so an absolute dot product of 1 between the unit quaternions
    // means the two rotations match.
    EXPECT_NEAR(std::abs(camera->quaternion.x() * reference.x + camera->quaternion.y() * reference.y +
                         camera->quaternion.z() * reference.z + camera->quaternion.w() * reference.w),
                1, 1e-6);
  }
}

TEST_F(Player, MovesAreRecordedOnlyWhenTheGroundPositionChanges) {
  camera->position.set(0, 1, 0);
  You::update();
  EXPECT_EQ(You::getMoveDir(), 0);
  // A step to scene -z is north in world terms: heading 0.
  camera->position.set(0, 1, -1);
  You::update();
  EXPECT_EQ(You::getMoveDir(), 0);
  // A change of height alone is no ground move, so the previous position is not moved up with it.
  camera->position.y = 7;
  You::update();
  EXPECT_EQ(You::previouspos->y, 0);
  // A step along scene +x is east: heading 90.
  camera->position.set(1, 1, -1);
  You::update();
  EXPECT_DOUBLE_EQ(You::getMoveDir(), 90);
}

TEST_F(Player, IndoorsAnswersByEachOfTheRoomKeys) {
  EXPECT_FALSE(You::indoors());
  You::room = std::make_shared<engine::Object3D>();
  camera->position.set(0, 1, 0);
  EXPECT_FALSE(You::indoors());

  ObjectExtra::setBool(*You::room, "autoindoors", true);
  EXPECT_TRUE(You::indoors());
  camera->position.set(20, 1, 0);
  EXPECT_FALSE(You::indoors());

  bool answer = true;
  ObjectExtra::setIndoorsFunc(*You::room, [&answer] { return answer; });
  EXPECT_TRUE(You::indoors());
  answer = false;
  EXPECT_FALSE(You::indoors());

  // The "indoors" flag wins even though the indoors function now answers false.
  ObjectExtra::setBool(*You::room, "indoors", true);
  EXPECT_TRUE(You::indoors());
}

TEST_F(Player, DelayedUnblockingFiresEvenAfterTheFlagWasSetAgain) {
  You::immobile = true;
  // The unblocking is due 3000 ms later, and setting the flag again does not cancel it. At 2999 ms
  // the player is still immobile; at 3000 ms they are not.
  You::setImmobile(3);
  You::immobile = true;
  world.advance(2999);
  EXPECT_TRUE(You::immobile);
  world.advance(1);
  EXPECT_FALSE(You::immobile);
  You::immobileturn = true;
  You::setImmobileTurn();
  EXPECT_FALSE(You::immobileturn);
}

TEST_F(Player, PlaceBeforeCameraStandsOffsetToTheRightOnTheGround) {
  // The height 999 plays no part. At turn 0 the camera looks along scene -z, so distance 4 lands
  // at z -4 and the offset 1.0 to the right lands at x 1.
  camera->position.set(0, 999, 0);
  Camera::setTurn(0);
  auto object = std::make_shared<engine::Object3D>();
  Space::placeBeforeCamera(object, 4, 1.0);
  EXPECT_NEAR(object->position.x, 1, 1e-12);
  EXPECT_NEAR(object->position.z, -4, 1e-12);
  // No "surface" mesh in this terrain: the ground is 0.
  EXPECT_EQ(object->position.y, 0);
}

}  // namespace
}  // namespace terravox
