/*
 * Tests how Space moves, turns, hides and tints objects over time, over a flat street at scene
 * height 1 with the camera at 999. Each test starts a lerp, a turn or a delay, moves the GameWorld
 * clock on with world.advance in milliseconds, then calls Space::update for one frame. The checks
 * read positions, headings and Space's lists of running work. A game point (x, y) shows up as
 * scene (x, -y), with the height on scene y, so the checks expect z = -y. Camera, Space and
 * PlainDelays keep static state, and the fixture constructor initialises it again for every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "TerrainTestSupport.h"
#include "support/GameWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {
namespace {

using engine::Object3D;
using engine::Vector3;

// A flat street at scene height 1 under a camera at 999, as the world assembly places it.
class SpaceMotion : public ::testing::Test {
 protected:
  // At 999 the camera stands above every piece, so the ground probe, which casts down from above
  // the camera's height, finds the street at 1 anywhere in [-100, 100].
  SpaceMotion() {
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    camera->position.y = 999;
    Camera::init(camera, 800, 600);
    auto terrain = std::make_shared<engine::Group>();
    terrain->add(terravox_test::flatPiece("surface_street", 1, -100, 100, -100, 100));
    // World matrices are brought up to date before Space::init receives the terrain, so probes
    // over its pieces see their placed geometry.
    terrain->updateMatrixWorld(true);
    scene = std::make_shared<engine::Scene>();
    Space::init(terrain, scene);
  }

  // The game heading in degrees, which the turn tests compare.
  double heading(const Object3D& object) { return Space::getObjTurn(object); }

  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
  std::shared_ptr<engine::Scene> scene;
  // Every test gets a fresh object at the origin with no rotation, which is where position lerps
  // start from.
  std::shared_ptr<Object3D> object = std::make_shared<Object3D>();
};

TEST_F(SpaceMotion, APositionLerpStandsHalfwayAtHalfTimeAndExactlyAtItsEndAfterwards) {
  // The target is world (10, -20), 0.5 above the street's 1, so scene (10, 1.5, 20), reached in 2
  // s; at 1000 ms of 2000 every component stands at half: 5, 0.75, 10.
  Space::worldToLocalSurfaceObjLerp(object, 10, -20, 0.5, 2);
  world.advance(1000);
  Space::update();
  EXPECT_DOUBLE_EQ(object->position.x, 5);
  EXPECT_DOUBLE_EQ(object->position.y, 0.75);
  EXPECT_DOUBLE_EQ(object->position.z, 10);
  // At 2500 ms, past the 2 s, the position is exactly the end, not run on beyond it, and the
  // object has left lerpObjects.
  world.advance(1500);
  Space::update();
  EXPECT_EQ(object->position.x, 10);
  EXPECT_EQ(object->position.y, 1.5);
  EXPECT_EQ(object->position.z, 20);
  EXPECT_TRUE(Space::lerpObjects().empty());
  // The keys stay after the lerp has ended.
  EXPECT_TRUE(object->extra.contains("lerpfromtime"));
  EXPECT_TRUE(object->extra.contains("lerpfinalpos"));
}

TEST_F(SpaceMotion, ASecondLerpStartsWhereTheFirstLeftTheObject) {
  Space::worldToLocalSurfaceObjLerp(object, 10, 0, 0, 1);
  world.advance(500);
  Space::update();
  // After 500 ms of the first 1 s lerp to x 10 the object is at x 5, and the new lerp records that
  // place as its start rather than the old start or target.
  Space::worldToLocalSurfaceObjLerp(object, 5, 10, 0, 1);
  EXPECT_EQ(ObjectExtra::getVector(*object, "lerpinitialpos")->x, 5);
  world.advance(1000);
  Space::update();
  EXPECT_EQ(object->position.x, 5);
  EXPECT_EQ(object->position.z, -10);
}

TEST_F(SpaceMotion, ALerpOfNoTimeEndsAtItsFirstUpdate) {
  // Zero-second position, turn and surface-only lerps all finish on the first update, and all
  // three lists are empty afterwards.
  Space::worldToLocalSurfaceObjLerp(object, 3, 4, 0, 0);
  object->rotation.setY(0);
  Space::objTurnLerp(object, 90, 0);
  auto glider = std::make_shared<Object3D>();
  Space::worldToLocalSurfaceOnlyObjLerp(glider, 7, 8, 0, 0);
  Space::update();
  EXPECT_EQ(object->position.x, 3);
  EXPECT_EQ(object->position.z, -4);
  EXPECT_DOUBLE_EQ(heading(*object), 90);
  EXPECT_EQ(glider->position.x, 7);
  // The glider's height comes from the ground and must still be a number after a lerp of no time.
  EXPECT_FALSE(std::isnan(glider->position.y));
  EXPECT_TRUE(Space::lerpObjects().empty());
  EXPECT_TRUE(Space::lerpTurnObjects().empty());
  EXPECT_TRUE(Space::lerpObjectsSurface().empty());
}

TEST_F(SpaceMotion, TurnLerpsGoTheShorterWay) {
  struct Case {
    double from, to, start, middle, end;
  };
  // 350 to 10 is stored as -10 to 10 and passes 0 at half time; 10 to 350 runs 10 to -10; 0 to
  // 180, exactly half a turn, goes up through 90.
  const Case cases[] = {
      {350, 10, -10, 0, 10},
      {10, 350, 10, 0, -10},
      {0, 180, 0, 90, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    // Setting the start with objTurn is needed each round, since the previous case has left the
    // heading at its end.
    Space::objTurn(*object, c.from);
    Space::objTurnLerp(object, c.to, 2);
    EXPECT_DOUBLE_EQ(*ObjectExtra::getNumber(*object, "lerpinitialturn"), c.start);
    EXPECT_DOUBLE_EQ(*ObjectExtra::getNumber(*object, "lerpfinalturn"), c.end);
    world.advance(1000);
    Space::update();
    EXPECT_NEAR(heading(*object), c.middle, 1e-9);
    world.advance(1000);
    Space::update();
    // The stored end may lie outside 0 to 360 (-10), and the heading lands on its folded value
    // (350).
    EXPECT_NEAR(heading(*object), Math::standardAngle(c.end), 1e-9);
    EXPECT_TRUE(Space::lerpTurnObjects().empty());
  }
}

TEST_F(SpaceMotion, ACameraTurnLerpOverwritesTheHeadingEveryFrame) {
  Camera::setTurn(0);
  // Half way through a lerp from 0 to 90, the camera heading reads 45 even though Camera::turn was
  // set to 300 just before the update: the lerp writes its own value and does not start from the
  // current heading.
  Space::objTurnLerp(camera, 90, 1);
  world.advance(500);
  Camera::turn = 300;
  Space::update();
  EXPECT_DOUBLE_EQ(Camera::turn, 45);
  world.advance(500);
  Space::update();
  EXPECT_DOUBLE_EQ(Camera::turn, 90);
}

TEST_F(SpaceMotion, TurningAtOnceFoldsTheHeadingAndStopsATurnLerp) {
  // An immediate turn folds into [0, 360): 372 becomes 12 and -90 becomes 270.
  Space::objTurn(*object, 372);
  EXPECT_NEAR(heading(*object), 12, 1e-9);
  Space::objTurnLerp(object, 100, 2);
  // An immediate turn removes a running turn lerp, so the update one second later leaves the
  // heading at 270 instead of moving it towards 100.
  Space::objTurn(*object, -90);
  EXPECT_TRUE(Space::lerpTurnObjects().empty());
  world.advance(1000);
  Space::update();
  EXPECT_NEAR(heading(*object), 270, 1e-9);
  // Another camera node turns the game camera and keeps its own rotation.
  auto other = std::make_shared<engine::PerspectiveCamera>();
  // A camera node other than the game camera turns Camera::turn (400 folds to 40) and its own
  // rotation stays 0.
  Space::objTurn(*other, 400);
  EXPECT_EQ(Camera::turn, 40);
  EXPECT_EQ(other->rotation.y(), 0);
}

TEST_F(SpaceMotion, TurnPitchRollPutsThePitchOnTheForwardAxis) {
  auto rolled = std::make_shared<Object3D>();
  Space::objTurn(*rolled, 0);
  Space::objRoll(*rolled, 90);
  // A pitch of 90 gives the same orientation as heading 0 followed by a roll of 90, so the pitch
  // turns about the axis objRoll uses.
  Space::setTurnPitchRoll(*object, 0, 90, 0);
  const engine::Quaternion& a = object->quaternion;
  const engine::Quaternion& b = rolled->quaternion;
  // The same orientation: q and -q alike.
  const double dot = a.x() * b.x() + a.y() * b.y() + a.z() * b.z() + a.w() * b.w();
  EXPECT_NEAR(std::abs(dot), 1, 1e-6);
}

TEST_F(SpaceMotion, DelaysUseTheirOwnRoundingAndOnlyObjectTimersAreCleared) {
  struct Case {
    const char* what;
    std::function<void(const std::shared_ptr<Object3D>&)> start;
    int64_t startsAfter;
    bool clearedWithTimers;
  };
  auto target = std::make_shared<Object3D>();
  target->position.set(10, 0, 0);
  // Each case names how its delay in seconds becomes milliseconds: 0.0005 cut to 0 for objTurnLerp
  // but rounded to 1 for faceObjectAlways, 0.0015 rounded to 2, 0.6999 cut to 699. Plain delays go
  // through PlainDelays and survive BaseObject::clearTimers; the others are timers on the object
  // and are cancelled by it.
  const Case cases[] = {
      {"objTurnLerp 0.0005 s: cut off to 0 ms, plain",
       [](const auto& o) { Space::objTurnLerp(o, 90, 1, 0.0005); }, 0, false},
      {"faceObjectAlways 0.0005 s: rounded to 1 ms, on the object",
       [&](const auto& o) { Space::faceObjectAlways(o, target, 0.0005); }, 1, true},
      {"faceObjectLerp 1 s, on the object", [&](const auto& o) { Space::faceObjectLerp(o, target, 1, 1); }, 1000,
       true},
      {"objForwardLerp 0.0015 s: rounded to 2 ms, on the object",
       [](const auto& o) { Space::objForwardLerp(o, 1, 2, 0.0015); }, 2, true},
      {"worldToLocalSurfaceObjLerp 0.6999 s: 699 ms, plain",
       [](const auto& o) { Space::worldToLocalSurfaceObjLerp(o, 5, 5, 0, 1, 0.6999); }, 699, false},
  };
  for (const Case& c : cases) {
    for (const bool clear : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (clear ? ", timers cleared" : ""));
      // Pending plain delays and running lerps from the previous round are dropped, so each round
      // starts with empty lists.
      PlainDelays::cancelAll();
      Space::init(std::make_shared<engine::Group>(), scene);
      auto mover = std::make_shared<Object3D>();
      c.start(mover);
      if (clear) BaseObject::clearTimers(*mover);
      const auto started = [&] {
        return !Space::lerpTurnObjects().empty() || !Space::lerpObjects().empty();
      };
      // One millisecond before the delay ends nothing has started, and the last millisecond starts
      // it; a delay of 0 still waits for the clock to run, so nothing starts inside the call
      // itself.
      if (c.startsAfter > 0) {
        world.advance(c.startsAfter - 1);
        EXPECT_FALSE(started());
        world.advance(1);
      } else {
        EXPECT_FALSE(started());
        world.advance(0);
      }
      // The work starts in every round except where timers were cleared and the delay was a timer
      // on the object.
      EXPECT_EQ(started(), !(clear && c.clearedWithTimers));
    }
  }
}

TEST_F(SpaceMotion, PlainDelaysAreCancelledOnlyByTheirRegistry) {
  // Three plain delays: a turn lerp after 1 s, a placement after 1 s and a step forward after
  // 0.6999 s.
  Space::objTurnLerp(object, 90, 1, 1.0);
  Space::worldToLocalSurfaceObj(object, 5, 5, 0, 1);
  Space::objForward(object, 3, 0.6999);
  BaseObject::clearTimers(*object);
  BaseObject::clearAll(*object);
  // Neither clearTimers nor clearAll on the object reaches the registry: all three delays are
  // still pending.
  EXPECT_EQ(PlainDelays::pendingCount(), 3u);
  PlainDelays::cancelAll();
  world.advance(2000);
  EXPECT_TRUE(Space::lerpTurnObjects().empty());
  EXPECT_EQ(object->position.x, 0);
  EXPECT_EQ(object->position.z, 0);

  // The delay of 0.6999 s is cut to 699 ms: at 698 the object has not moved, at 699 it has, and
  // the fired delay has left the registry.
  Space::objForward(object, 3, 0.6999);
  world.advance(698);
  EXPECT_EQ(object->position.z, 0);
  world.advance(1);
  EXPECT_NE(object->position.z, 0);
  EXPECT_EQ(PlainDelays::pendingCount(), 0u);
}

TEST_F(SpaceMotion, PlacingWithoutDelayEndsThePositionLerpButNotTheSurfaceLerp) {
  Space::worldToLocalSurfaceObjLerp(object, 10, 0, 0, 2);
  // Placing at once cancels the running position lerp and sets the height to 1 + 1 = 2 right away.
  Space::worldToLocalSurfaceObj(object, -3, 4, 1);
  EXPECT_TRUE(Space::lerpObjects().empty());
  EXPECT_EQ(object->position.y, 2);
  Space::worldToLocalSurfaceOnlyObjLerp(object, 10, 0, 0, 2);
  // The same placement leaves a surface-only lerp running, so after its 2 s the object stands at
  // its x 10, on the street at 1.
  Space::worldToLocalSurfaceObj(object, -3, 4, 1);
  world.advance(2000);
  Space::update();
  EXPECT_EQ(object->position.x, 10);
  EXPECT_EQ(object->position.y, 1);
}

TEST_F(SpaceMotion, StepsAlongAHeadingAreTwoUnitsAndDelayedPlacementsOutliveClearedTimers) {
  Space::worldToLocalSurfaceObj(object, 1, 1, 0);
  // A step at heading 30 moves 2 units from (1, 1), and the new height is the street's 1 plus 0.5.
  Space::objMoveAngleSurface(object, 30, 0.5);
  const Vector3 place = Space::localToWorldObj(*object);
  EXPECT_NEAR(std::hypot(place.x - 1, place.y - 1), 2, 1e-12);
  EXPECT_NEAR(Math::getAngleBetweenPoints(Vector3(1, 1), place), 30, 1e-9);
  EXPECT_EQ(object->position.y, 1.5);

  Space::worldToLocalSurfaceObj(object, 5, 6, 0, 1);
  // The placement after 1 s is a plain delay, so clearing the object's timers does not stop it: it
  // lands at 1000 ms and not at 999.
  BaseObject::clearTimers(*object);
  world.advance(999);
  EXPECT_NE(object->position.x, 5);
  world.advance(1);
  EXPECT_EQ(object->position.x, 5);
  EXPECT_EQ(object->position.z, -6);
}

TEST_F(SpaceMotion, HidingByDistanceUsesAnInclusiveSquareOnEveryTenthFrame) {
  auto mesh = std::make_shared<engine::Mesh>(nullptr, std::make_shared<engine::MeshBasicMaterial>());
  // Both objects hide at distance 4 around the origin; only the mesh gets a fade-in time of 2 s.
  Space::worldToLocalSurfaceObjHide(mesh, 0, 0, 0, 4, 2.0);
  Space::worldToLocalSurfaceObjHide(object, 0, 0, 0, 4);
  // At x 4.01 the camera is outside the square, and the check runs on this first update.
  camera->position.set(4.01, 999, 0);
  Space::update();
  EXPECT_FALSE(mesh->visible);
  EXPECT_FALSE(object->visible);
  // Hiding without a fade-in time keeps the earlier one.
  Space::worldToLocalSurfaceObjHide(mesh, 0, 0, 0, 4);
  EXPECT_EQ(ObjectExtra::getNumber(*mesh, "lerpopacity"), 2.0);
  // World (4, 4) lies on the square's corner and counts as inside; the nine updates after the
  // first leave visibility alone, and the eleventh shows the object.
  camera->position.set(4, 999, -4);
  for (int frame = 1; frame < 10; ++frame) Space::update();
  EXPECT_FALSE(object->visible);
  Space::update();
  EXPECT_TRUE(object->visible);
  // The faded object is shown by its fade, from opacity 0.
  EXPECT_FALSE(mesh->visible);
  // The mesh is shown through an opacity fade that starts at 0, with its material's own opacity 1
  // recorded as the first initial opacity.
  ASSERT_EQ(Texture::lerpOpacityObjects().size(), 1u);
  EXPECT_EQ(ObjectExtra::getNumber(*mesh, "lerpinitialopacity"), 0.0);
  EXPECT_EQ(ObjectExtra::getNumber(*mesh, "lerpinitialopacityfirst"), 1.0);
}

TEST_F(SpaceMotion, AnObjectTakenOutOfHidingStaysShownAndIsListedOnceWhenPutBack) {
  Space::worldToLocalSurfaceObjHide(object, 0, 0, 0, 4);
  // Once taken out of hiding, the object stays visible with the camera 50 away, and the hide list
  // is empty.
  Space::removeObjFromHide(*object);
  camera->position.set(50, 999, 0);
  for (int frame = 0; frame < 10; ++frame) Space::update();
  EXPECT_TRUE(object->visible);
  EXPECT_TRUE(Space::hideObjects().empty());

  Space::readdObjFromHide(object);
  // Putting the object back twice lists it once, and the distance check hides it again within ten
  // frames.
  Space::readdObjFromHide(object);
  EXPECT_EQ(Space::hideObjects().size(), 1u);
  for (int frame = 0; frame < 10; ++frame) Space::update();
  EXPECT_FALSE(object->visible);
}

TEST_F(SpaceMotion, PlacingBeforeTheCameraGoesAlongItsHeadingOnTheGroundAtOnceOrGliding) {
  struct Case {
    double turn;
    std::optional<double> offset;
  };
  // The camera stands at world (10, 20); heading 0 looks north (+y), 90 east (+x); the offset goes to the right.
  camera->position.set(10, 999, -20);
  // With no offset, value_or(0) gives no sideways shift: at heading 90 the place is (10.65, 20).
  for (const Case c : {Case{0, std::nullopt}, Case{90, std::nullopt}, Case{225, 0.5}, Case{-30, 2.0}}) {
    SCOPED_TRACE(testing::Message() << "turn " << c.turn << " offset " << c.offset.value_or(0));
    Camera::setTurn(c.turn);
    // The expected place is 0.65 along the heading from the camera's world (10, 20), plus the
    // offset along the heading turned by 90 degrees, with sine giving x and cosine giving y.
    const double t = c.turn * std::numbers::pi / 180;
    const double right = t + std::numbers::pi / 2;
    const double o = c.offset.value_or(0);
    const double x = 10 + 0.65 * std::sin(t) + o * std::sin(right);
    const double y = 20 + 0.65 * std::cos(t) + o * std::cos(right);

    auto placed = std::make_shared<Object3D>();
    Space::placeBeforeCamera(placed, 0.65, c.offset);
    EXPECT_NEAR(placed->position.x, x, 1e-9);
    EXPECT_NEAR(placed->position.z, -y, 1e-9);
    // The height is the street's 1, from the ground under the new place.
    EXPECT_EQ(placed->position.y, 1);

    auto gliding = std::make_shared<Object3D>();
    gliding->position.set(10, 1, -20);
    // With a glide time of 2 s the object starts from (10, 20) and stands half way to the place
    // after 1 s.
    Space::placeBeforeCamera(gliding, 0.65, c.offset, 2.0);
    world.advance(1000);
    Space::update();
    EXPECT_NEAR(gliding->position.x, (10 + x) / 2, 1e-9);
    EXPECT_NEAR(gliding->position.z, -(20 + y) / 2, 1e-9);
    world.advance(1000);
    Space::update();
    EXPECT_NEAR(gliding->position.x, x, 1e-9);
    EXPECT_NEAR(gliding->position.z, -y, 1e-9);
  }
}

TEST_F(SpaceMotion, FaceAlwaysWaitsForARunningTurnLerp) {
  auto target = std::make_shared<Object3D>();
  target->position.set(10, 0, 0);
  Space::objTurn(*object, 0);
  // Facing the target at world (10, 0), east of the origin, is asked first, then a 5 s turn to
  // 180.
  Space::faceObjectAlways(object, target);
  Space::objTurnLerp(object, 180, 5);
  for (int frame = 0; frame < 10; ++frame) Space::update();
  world.advance(1000);
  Space::update();
  // At 1 s of 5 the heading is 180 / 5 = 36: the ten updates before have not turned it towards the
  // target while the turn lerp runs.
  EXPECT_NEAR(heading(*object), 36, 1e-9);
  world.advance(4000);
  Space::update();
  // After the lerp ends, the facing takes over again within these ten updates and turns to 90, the
  // heading of the target.
  for (int frame = 0; frame < 9; ++frame) Space::update();
  EXPECT_NEAR(heading(*object), 90, 1e-9);
}

// A body keeps its heading: no turn starts on it, neither asked after the death nor asked before and due after.
TEST_F(SpaceMotion, NoTurnStartsOnADeadCharacterEvenWhenItsDelayEndsAfterTheDeath) {
  auto target = std::make_shared<Object3D>();
  target->position.set(10, 0, 0);
  // The first three requests are delayed by 1 s and come due after the death; the four after the
  // death are immediate.
  Space::objTurn(*object, 30);
  Space::faceObjectLerp(object, target, 1, 1);
  Space::objTurnLerp(object, 200, 1, 1.0);
  Space::faceObjectAlways(object, target, 1.0);
  object->extra.set(ObjectExtra::dead, true);
  Space::objTurnLerp(object, 120, 1);
  Space::faceObjectLerp(object, target, 1);
  Space::facePointLerp(object, 0, -10);
  Space::faceObjectAlways(object, target);
  for (int second = 0; second < 5; ++second) {
    world.advance(1000);
    for (int frame = 0; frame < 10; ++frame) Space::update();
  }
  // Five seconds of updates leave the heading at 30, and neither the turn list nor the face list
  // holds the body.
  EXPECT_NEAR(heading(*object), 30, 1e-9);
  EXPECT_TRUE(Space::lerpTurnObjects().empty());
  EXPECT_TRUE(Space::faceObjects().empty());
}

TEST_F(SpaceMotion, TheAmbientTintRunsEveryHundredthFrameOnAmbientNodesOnly) {
  auto ambient = std::make_shared<engine::AmbientLight>(0x808080);
  // Space takes its ambient light from the one handed to Time::init.
  Time::init(nullptr, nullptr, ambient);
  const auto sprite = [this](bool marked) {
    auto holder = std::make_shared<Object3D>();
    holder->add(std::make_shared<engine::Mesh>(nullptr, std::make_shared<engine::MeshBasicMaterial>()));
    // Only holders marked "ambient" in their extra data have their meshes tinted.
    if (marked) holder->extra.set("ambient", true);
    scene->add(holder);
    return holder->children()[0]->material.single();
  };
  const auto marked = sprite(true);
  const auto plain = sprite(false);
  // The tint runs on the first update: the marked mesh takes the light's colour and the plain one
  // does not.
  Space::update();
  EXPECT_EQ(marked->color, ambient->color);
  EXPECT_NE(plain->color, ambient->color);
  ambient->color = std::make_shared<engine::Color>(0.1, 0.2, 0.3);
  // After the light's colour changes, the next 99 updates leave the mesh alone and the hundredth
  // applies the new colour.
  for (int frame = 1; frame < 100; ++frame) Space::update();
  EXPECT_NE(marked->color, ambient->color);
  Space::update();
  EXPECT_EQ(marked->color, ambient->color);
}

}  // namespace
}  // namespace terravox
