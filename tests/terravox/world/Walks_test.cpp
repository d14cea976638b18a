// Character walks on the virtual loop: leg times and log lines, walks replacing each other, loops and random
// walks, which timers clearing a character's timers cancels, and the walk up to the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "platform/Console.h"
#include "support/ActiveClips.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"

namespace terravox {
namespace {

using Pointer = Mob::Pointer;
using Route = std::vector<std::vector<double>>;

Waypoints route(Route points) { return std::make_shared<Route>(std::move(points)); }

class WalksTest : public terravox_test::WorldTest {
 protected:
  Pointer walker() {
    auto node = std::make_shared<engine::Object3D>();
    Space::worldToLocalSurfaceObj(node, 0, 0, 0);
    return node;
  }
  Pointer armourer() {
    const Pointer actor = valueOf(Actor::createActor("assets/actors/armourer.glb", {.action = "none"}));
    Space::worldToLocalSurfaceObj(actor, 0, 0, 0);
    return actor;
  }
  static bool playing(const Pointer& actor, const std::string& clip) {
    const auto mixer = Actor::getActorMixer(*actor);
    return mixer->isActiveAction(*mixer->clipAction(Actor::getAnimationByName(*actor, clip)));
  }
  static engine::Vector3 at(const Pointer& node) { return Space::localToWorldObj(*node); }
  // Advances to `milliseconds` after now, running a frame of the motion engine at the end.
  void frameAfter(int64_t milliseconds) {
    world.advance(milliseconds);
    Space::update();
  }
  // Whether the line was printed since the capture began (or was cleared).
  static bool printed(const platform::Console::Capture& capture, const std::string& line) {
    const auto lines = capture.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(WalksTest, AWayPointWalkTimesItsLegsAndCompletesTheCallersWayPoints) {
  const Pointer actor = armourer();
  const Waypoints points = route({{10.0, 0.0}, {10.0, 10.0, 0.0, 0.5}});
  platform::Console::Capture lines;
  const auto estimate = valueOf(Mob::moveTo(actor, points, {.action = "walk", .stopaction = "clap"}));
  ASSERT_TRUE(estimate.has_value());
  EXPECT_DOUBLE_EQ(*estimate, 70.0);
  EXPECT_EQ((*points)[0], (std::vector<double>{10.0, 0.0, 0.0})) << "a 0 height appended in the caller's list";
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"init moveto",
                                                     "moveto50.0 d10.0 s0.2 o0.0 0.0 p10.0 0.0 0.0 surfacenull"}));
  EXPECT_TRUE(playing(actor, "walk"));

  frameAfter(49999);
  EXPECT_NEAR(at(actor).x, 10.0, 1e-3);
  EXPECT_EQ(lines.lines().size(), 2u);
  world.advance(1);
  ASSERT_EQ(lines.lines().size(), 4u);
  EXPECT_EQ(lines.lines()[2], "moveto null");
  EXPECT_EQ(lines.lines()[3].substr(0, 9), "moveto20.");
  EXPECT_TRUE(playing(actor, "walk"));

  world.advance(19999);
  EXPECT_FALSE(playing(actor, "clap"));
  world.advance(1);
  EXPECT_EQ(lines.lines().back(), "stop walk moveto actionclap");
  EXPECT_TRUE(playing(actor, "clap"));
  EXPECT_FALSE(playing(actor, "walk")) << "the stop action stops the others";
}

TEST_F(WalksTest, ADelayedWalkStartsOnTheCharactersTimersAndCountsItsDelay) {
  const Pointer walkerA = walker();
  const Pointer walkerB = walker();
  platform::Console::Capture lines;
  const auto estimate = valueOf(Mob::moveTo(walkerA, route({{10.0, 0.0}}), {.delay = 2.9999}));
  EXPECT_DOUBLE_EQ(*estimate, 2.9999 + 50);
  valueOf(Mob::moveTo(walkerB, route({{10.0, 0.0}}), {.delay = 1.0}));
  BaseObject::clearTimers(*walkerB);
  world.advance(2998);
  EXPECT_TRUE(lines.lines().empty());
  world.advance(1);
  ASSERT_FALSE(lines.lines().empty());
  EXPECT_EQ(lines.lines().front(), "init moveto");
  EXPECT_EQ(lines.lines().size(), 2u) << "the cleared walk never starts";
}

TEST_F(WalksTest, OfTwoWalksOnlyTheNewerGoesOnAndPlaysItsStopAction) {
  const Pointer actor = armourer();
  valueOf(Mob::moveTo(actor, route({{10.0, 0.0, 0.0, 1.0}}), {.stopaction = "clap"}));
  valueOf(Mob::moveTo(actor, route({{0.0, 20.0, 0.0, 1.0}}), {.stopaction = "wave"}));
  frameAfter(10000);
  EXPECT_FALSE(playing(actor, "clap")) << "the first walk's leg finds another id";
  EXPECT_GT(at(actor).y, 9.0) << "the character turned to the second route at once";
  world.advance(10000);
  EXPECT_TRUE(playing(actor, "wave"));
  EXPECT_FALSE(playing(actor, "clap"));
}

TEST_F(WalksTest, AHiddenWalkerEndsAfterItsLegWithTheStopAction) {
  const Pointer actor = armourer();
  valueOf(Mob::moveTo(actor, route({{10.0, 0.0, 0.0, 1.0}, {20.0, 0.0, 0.0, 1.0}}), {.stopaction = "clap"}));
  actor->visible = false;
  platform::Console::Capture lines;
  frameAfter(9999);
  EXPECT_TRUE(lines.lines().empty()) << "not at once";
  frameAfter(1);
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"done movetoii moveto", "stop walk actionclap"}));
  EXPECT_TRUE(playing(actor, "clap"));
  EXPECT_NEAR(at(actor).x, 10.0, 1e-9) << "the leg's lerp ran to its end";
}

TEST_F(WalksTest, LegsRunOnPlainDelaysAndBadSpeedsEndTheWalk) {
  const Pointer node = walker();
  valueOf(Mob::moveTo(node, route({{1.0, 0.0, 0.0, 1.0}, {2.0, 0.0, 0.0, 1.0}})));
  BaseObject::clearTimers(*node);
  platform::Console::Capture lines;
  world.advance(1000);
  EXPECT_TRUE(printed(lines, "moveto null")) << "clearing the character's timers leaves the legs";
  PlainDelays::cancelAll();
  lines.clear();
  world.advance(5000);
  EXPECT_TRUE(lines.lines().empty()) << "the page's close cancels them";

  struct Case {
    const char* name;
    double speed;
  };
  for (const Case& c : std::vector<Case>{{"zero", 0.0}, {"negative", -1.0}, {"not a number", std::nan("")},
                                         {"infinite", INFINITY}}) {
    SCOPED_TRACE(c.name);
    lines.clear();
    valueOf(Mob::moveTo(node, route({{5.0, 0.0, 0.0, c.speed}})));
    EXPECT_EQ(lines.lines().back().substr(0, 13), "moveto speed ");
    EXPECT_EQ(PlainDelays::pendingCount(), 0u);
  }
}

TEST_F(WalksTest, ALoopStartsOnARandomLegButNeverTheClosingOneAndResumesWhereItStopped) {
  const Pointer node = walker();
  const Waypoints square = route({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}, {0, 10, 0, 1}});
  // a = floor(0.999 x 3) = 2: the leg from way-point 2 to 3, placed at r 0.5 of it.
  world.scriptRandoms({0.1234, 0.999, 0.5, 0.2});
  valueOf(Mob::moveToLoop(node, square, {.randomposition = true}));
  EXPECT_NEAR(at(node).x, 5.0, 1e-9);
  EXPECT_NEAR(at(node).y, 10.0, 1e-9);
  EXPECT_EQ(ObjectExtra::getNumber(*node, ObjectExtra::moveToLoopIndex), 3.0);

  // 5 s to way-point 3, then on round the closed route towards way-point 0, 10 s away.
  frameAfter(4999);
  world.advance(1);
  EXPECT_EQ(ObjectExtra::getNumber(*node, ObjectExtra::moveToLoopIndex), 0.0);
  frameAfter(5000);
  EXPECT_NEAR(at(node).y, 5.0, 1e-2);

  // Hidden, it stops after the leg; shown and started again, it walks on to the same way-point from where it is.
  node->visible = false;
  platform::Console::Capture lines;
  frameAfter(5000);
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"done movetoiifalse"}));
  node->visible = true;
  const engine::Vector3 stopped = at(node);
  valueOf(Mob::moveToLoop(node, square, {.randomposition = true}));
  EXPECT_NEAR(at(node).x, stopped.x, 1e-9) << "no new placement";
  EXPECT_EQ(ObjectExtra::getNumber(*node, ObjectExtra::moveToLoopIndex), 0.0);

  // Once the page closes, the next leg ends the loop.
  Mob::running = false;
  lines.clear();
  frameAfter(20000);
  EXPECT_TRUE(printed(lines, "done moveto"));
  EXPECT_EQ(PlainDelays::pendingCount(), 0u);
}

TEST_F(WalksTest, ARandomWalkPausesAndStaysNearItsHome) {
  const Pointer node = walker();
  Space::worldToLocalSurfaceObj(node, 100, 200, 0);
  // Walk id, start pause (9.99 s), target (r1, r2), the leg's own walk id, then the next target and leg id.
  world.scriptRandoms({0.3, 0.999, 0.0, 0.0, 0.4, 0.999, 0.999, 0.5});
  platform::Console::Capture lines;
  valueOf(Mob::randomwalk(node, 0.5, 0.1, 0.1));
  EXPECT_EQ(ObjectExtra::getNumber(*node, ObjectExtra::moveToIdRand), 3000.0);
  world.advance(9989);
  EXPECT_FALSE(printed(lines, "init moveto"));
  world.advance(1);
  ASSERT_TRUE(printed(lines, "init moveto"));
  // The first target is the home point moved by -0.5 on both axes: a step of 0.7071 at 0.1 units per second.
  EXPECT_EQ(lines.lines().back(), "moveto7.0710678118654755 d0.7071067811865476 s0.1 o100.0 200.0 p99.5 199.5 0.0 surfacenull");
  lines.clear();
  // The step lasts floor(7071.07) ms, then the walker pauses e / 0.1, floor(70710.68) ms.
  frameAfter(7071);
  frameAfter(70709);
  EXPECT_FALSE(printed(lines, "init moveto"));
  world.advance(1);
  ASSERT_TRUE(printed(lines, "init moveto"));
  // Measured from home, not from where the walker stood: within 0.5 of (100, 200) on each axis.
  EXPECT_NE(lines.lines().back().find(" p100.499 200.499 0.0 surfacenull"), std::string::npos) << lines.lines().back();
}

TEST_F(WalksTest, ClearingTimersCancelsTheRandomWalksOwnTimersButNotItsPause) {
  struct Case {
    const char* name;
    int64_t clearAt;       // ms after the start at which the character's timers are cleared
    bool plainCancel;      // PlainDelays::cancelAll instead
    bool nextStepExpected;  // whether a second leg starts later
  };
  // Start pause 5 s, step 7071 ms (to 12071), pause 70710 ms (to 82781).
  const std::vector<Case> cases = {
      {"during the start pause", 4000, false, false},
      {"during the step", 10000, false, false},
      {"during the pause after a step", 20000, false, true},
      {"the page's close during that pause", 20000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pointer node = walker();
    world.scriptRandoms({0.3, 0.5, 0.0, 0.0, 0.4, 0.2, 0.2, 0.5, 0.6, 0.6, 0.6, 0.6});
    platform::Console::Capture lines;
    valueOf(Mob::randomwalk(node, 0.5, 0.1, 0.1));
    world.advance(c.clearAt);
    if (c.plainCancel) {
      PlainDelays::cancelAll();
    } else {
      BaseObject::clearTimers(*node);
    }
    world.advance(90000 - c.clearAt);
    const auto all = lines.lines();
    const auto starts = std::count(all.begin(), all.end(), "init moveto");
    EXPECT_EQ(starts, (c.clearAt > 5000 ? 1 : 0) + (c.nextStepExpected ? 1 : 0));
    PlainDelays::cancelAll();
  }
}

TEST_F(WalksTest, ARandomWalkStoppedWhileHiddenRestartsAtItsStopPoint) {
  const Pointer actor = armourer();
  Space::worldToLocalSurfaceObj(actor, 10, 10, 0);
  // Ratio 1: no pauses. Walk id, target (10.5, 10), leg id; then the same for each later start.
  world.scriptRandoms({0.3, 0.75, 0.5, 0.4, 0.7, 0.5, 0.5, 0.6, 0.2, 0.5, 0.5, 0.6, 0.6, 0.6});
  valueOf(Mob::randomwalk(actor, 1.0, 1.0, 1.0, {.stopaction = "clap"}));
  actor->visible = false;
  platform::Console::Capture lines;
  world.advance(499);
  EXPECT_TRUE(lines.lines().empty());
  world.advance(1);
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"done movetoii moveto", "stop walk actionclap",
                                                     "stop walk actioniirandomwalk clapid3000 3000"}));
  EXPECT_TRUE(playing(actor, "clap"));
  const auto x = ObjectExtra::getNumber(*actor, ObjectExtra::randomWalkX);
  ASSERT_TRUE(x);
  EXPECT_NEAR(*x, 10.0, 1e-9) << "where it stood: no frame moved it";
  EXPECT_TRUE(Space::lerpObjects().empty()) << "its lerp is stopped";

  // Restarted: placed at the stop point at height z, then walking again around the old home.
  actor->visible = true;
  Space::worldToLocalSurfaceObj(actor, 50, 50, 0);
  valueOf(Mob::randomwalk(actor, 1.0, 1.0, 1.0, {.stopaction = "clap", .z = 0.25}));
  EXPECT_NEAR(at(actor).x, 10.0, 1e-9);
  EXPECT_NEAR(at(actor).z, 0.25, 1e-9);

  // Forgotten: the current place becomes the new home.
  BaseObject::clearAll(*actor);
  Mob::resetrandomwalk(*actor);
  Space::worldToLocalSurfaceObj(actor, 50, 50, 0);
  valueOf(Mob::randomwalk(actor, 1.0, 1.0, 1.0));
  EXPECT_NEAR(ObjectExtra::getVector(*actor, ObjectExtra::randomWalkInitPos)->x, 50.0, 1e-9);
  PlainDelays::cancelAll();
}

TEST_F(WalksTest, WalkingUpToThePlayerTakesTheTimeFromThePlayer) {
  Camera::init(std::make_shared<engine::PerspectiveCamera>(), 800, 600);
  Space::worldToLocalSurfaceObj(Camera::camera(), 20, 30, 0);
  for (const double startX : {0.0, 80.0}) {
    SCOPED_TRACE(startX);
    const Pointer actor = armourer();
    Mob::setName(*actor, "Simon");
    Space::worldToLocalSurfaceObj(actor, startX, 0, 0);
    platform::Console::Capture lines;
    valueOf(Mob::placeBeforeCamera(actor, 0.8, "clap", {.offset = 0.3, .speed = 0.15}));
    EXPECT_EQ(lines.lines()[0], "start action before camerawalk Simon");
    EXPECT_EQ(lines.lines()[1].substr(0, 20), "new time camera5.696");
    EXPECT_TRUE(playing(actor, "walk"));
    world.advance(5695);
    EXPECT_FALSE(playing(actor, "clap"));
    world.advance(1);
    EXPECT_EQ(lines.lines().back(), "stopaction place before cameraclap");
    EXPECT_TRUE(playing(actor, "clap"));
  }
  const Pointer quiet = walker();
  EXPECT_THROW(Mob::placeBeforeCamera(quiet, 0.8, "clap"), std::invalid_argument);
}

// The page marks a character dead and plays its fall; from then on no walk and no clip a script starts moves the
// body or changes its pose, however long the game goes on.
TEST_F(WalksTest, ADeadCharactersBodyKeepsItsPlaceAndPoseWhateverAScriptStarts) {
  Camera::init(std::make_shared<engine::PerspectiveCamera>(), 800, 600);
  Space::worldToLocalSurfaceObj(Camera::camera(), 20, 30, 0);
  struct Case {
    const char* name;
    std::function<void(const Pointer&)> start;
  };
  const std::vector<Case> cases{
      {"random walk",
       [](const Pointer& body) {
         Mob::randomwalk(body, 5, 0.5, 0.3, {.action = "walk", .reset = true, .stopaction = "idle"});
       }},
      {"way-point walk",
       [](const Pointer& body) {
         Mob::moveTo(body, route({{10.0, 0.0}, {10.0, 10.0}}), {.action = "walk", .stopaction = "idle"});
       }},
      {"delayed way-point walk",
       [](const Pointer& body) {
         Mob::moveTo(body, route({{10.0, 0.0}}), {.delay = 2, .stopaction = "idle"});
       }},
      {"loop",
       [](const Pointer& body) {
         Mob::moveToLoop(body, route({{0, 0, 0, 1}, {10, 0, 0, 1}}), {});
       }},
      {"walk up to the player", [](const Pointer& body) { Mob::placeBeforeCamera(body, 0.4, "idle", {.speed = 0.2}); }},
      {"delayed clip", [](const Pointer& body) { Actor::playAction(body, "idle", {.delay = 1}); }},
      {"clip then clip",
       [](const Pointer& body) {
         Actor::playActionThen(body, "sit", "idle", {.backwards = true, .delay = 1, .duration = 0.5});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pointer body = armourer();
    Space::worldToLocalSurfaceObj(body, 3, 4, 0);
    ObjectExtra::setBool(*body, ObjectExtra::dead, true);
    ASSERT_TRUE(Actor::isDead(*body));
    Actor::playActionThen(body, "die", "dead", {.duration = 1, .durationthen = 2, .evenIfDead = true});
    EXPECT_EQ(terravox_test::activeClips(*body), std::vector<std::string>{"die"}) << "the fall plays on the dead body";
    Actor::update(1.5);
    const auto lying = terravox_test::activeClips(*body);
    ASSERT_NE(std::find(lying.begin(), lying.end(), "dead"), lying.end());

    c.start(body);
    for (int second = 0; second < 60; ++second) {
      frameAfter(1000);
      Actor::update(1.0);
    }
    EXPECT_NEAR(at(body).x, 3.0, 1e-9);
    EXPECT_NEAR(at(body).y, 4.0, 1e-9);
    EXPECT_EQ(terravox_test::activeClips(*body), lying);
    EXPECT_TRUE(Space::lerpObjects().empty());
    PlainDelays::cancelAll();
  }
}

}  // namespace
}  // namespace terravox
