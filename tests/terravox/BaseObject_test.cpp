/*
 * Tests the per-object timer list that BaseObject keeps in an object's extra map under "timers",
 * and what clearAll stops. Each test drives time through a GameWorld in milliseconds, so one-shot
 * and periodic timers fire at exact moments. The tests cover adding a timer twice, a timer leaving
 * the list when it fires, clearing, a callback that clears or throws, and how clearAll treats
 * speech, movement keys, the name sprite and the Space lerp and facing lists.
 */
#include "terravox/BaseObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/objects/Group.h"

namespace terravox {
namespace {

using engine::Object3D;

class ObjectTimers : public ::testing::Test {
 protected:
  // Camera and Space are set up afresh for each test, so the Space lists checked below hold only
  // what the test itself adds.
  ObjectTimers() {
    Camera::init(std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000), 800, 600);
    Space::init(std::make_shared<engine::Group>(), std::make_shared<engine::Scene>());
  }
  terravox_test::GameWorld world;
  std::shared_ptr<Object3D> object = std::make_shared<Object3D>();
};

TEST_F(ObjectTimers, ListHoldsEachPendingTimerOnceAndDropsItWhenItFires) {
  int fired = 0;
  auto timer = Timer::oneShot(100, [&] { ++fired; });
  BaseObject::addTimer(*object, timer);
  // Adding the same timer a second time still lists it once.
  BaseObject::addTimer(*object, timer);
  EXPECT_EQ(BaseObject::getTimers(*object).size(), 1u);
  // 100 ms is exactly the one-shot's delay, so it fires once.
  world.advance(100);
  EXPECT_EQ(fired, 1);
  // A fired timer leaves the list, so the list does not grow with finished timers; the key stays.
  EXPECT_TRUE(BaseObject::getTimers(*object).empty());
  EXPECT_TRUE(object->extra.contains("timers"));
  timer->cancel();
  // A finished timer is not listed again.
  BaseObject::addTimer(*object, timer);
  EXPECT_TRUE(BaseObject::getTimers(*object).empty());
}

// Reading or clearing the timers of an object that never had any must not create the "timers" key.
TEST_F(ObjectTimers, WithoutTimersNothingIsCreated) {
  EXPECT_TRUE(BaseObject::getTimers(*object).empty());
  BaseObject::clearTimers(*object);
  EXPECT_TRUE(object->extra.empty());
}

TEST_F(ObjectTimers, ClearingCancelsEveryTimerAndKeepsAnEmptyListForLaterTimers) {
  int fired = 0;
  BaseObject::addTimer(*object, Timer::oneShot(10, [&] { ++fired; }));
  BaseObject::addTimer(*object, Timer::periodic(5, [&] { ++fired; }));
  BaseObject::clearTimers(*object);
  // Neither timer runs, although the 5 ms periodic one would have fired 20 times in 100 ms.
  world.advance(100);
  EXPECT_EQ(fired, 0);
  ASSERT_TRUE(object->extra.contains("timers"));
  EXPECT_EQ(object->extra.at("timers").size(), 0u);
  auto later = Timer::oneShot(10, [&] { ++fired; });
  BaseObject::addTimer(*object, later);
  EXPECT_EQ(BaseObject::getTimers(*object), std::vector<std::shared_ptr<Timer>>{later});
}

// Left alone, the 10 ms periodic timer would fire ten times in 100 ms; clearing from inside its
// own first callback cancels it.
TEST_F(ObjectTimers, APeriodicTimerClearingItsOwnObjectStopsItself) {
  int fired = 0;
  BaseObject::addTimer(*object, Timer::periodic(10, [&] {
                         ++fired;
                         BaseObject::clearTimers(*object);
                       }));
  world.advance(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(ObjectTimers, ACallbackThatThrowsIsPrintedAndLaterTimersStillRun) {
  platform::Console::Capture capture;
  int fired = 0;
  BaseObject::addTimer(*object, Timer::oneShot(10, [] { throw std::runtime_error("broken routine"); }));
  BaseObject::addTimer(*object, Timer::oneShot(20, [&] { ++fired; }));
  // Both timers fall due within 30 ms (at 10 and 20). The first throws, its message reaches the
  // captured console, and the second still fires.
  world.advance(30);
  EXPECT_EQ(fired, 1);
  EXPECT_NE(capture.text().find("broken routine"), std::string::npos);
}

TEST_F(ObjectTimers, ClearAllOnAPlainObjectOnlyPausesSpeechAndChatter) {
  // With no timers and no movement, clearAll only writes -1 to nextchatter and nextspeech, so
  // exactly two keys exist.
  BaseObject::clearAll(*object);
  EXPECT_EQ(object->extra.size(), 2u);
  EXPECT_EQ(object->extra.at("nextchatter"), platform::Value(-1));
  EXPECT_EQ(object->extra.at("nextspeech"), platform::Value(-1));
}

TEST_F(ObjectTimers, ClearAllStopsACharacterButNotItsSurfaceLerp) {
  auto walker = std::make_shared<Object3D>();
  auto target = std::make_shared<Object3D>();
  auto bubble = std::make_shared<Object3D>();
  walker->add(bubble);
  ObjectExtra::setNode(*walker, ObjectExtra::nameSprite, bubble);
  walker->extra.set("movetoid", 17);
  walker->extra.set("movetoidrand", 18);
  int fired = 0;
  auto periodic = Timer::periodic(10, [&] { ++fired; });
  BaseObject::addTimer(*walker, periodic);
  Space::worldToLocalSurfaceObjLerp(walker, 10, 0, 0, 2);
  auto glider = std::make_shared<Object3D>();
  // The glider's surface-only lerp goes to lerpObjectsSurface, which clearAll leaves even though
  // it runs on the glider too.
  Space::worldToLocalSurfaceOnlyObjLerp(glider, 10, 0, 0, 2);
  Space::faceObjectAlways(walker, target);

  BaseObject::clearAll(*walker);
  BaseObject::clearAll(*glider);
  world.advance(50);

  // Without clearAll, the 10 ms periodic timer would have fired five times in these 50 ms.
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(walker->extra.contains("movetoid"));
  EXPECT_FALSE(walker->extra.contains("movetoidrand"));
  EXPECT_FALSE(walker->extra.contains("namesprite"));
  // The speech bubble registered as the name sprite is detached from the walker as well.
  EXPECT_TRUE(walker->children().empty());
  EXPECT_TRUE(Space::lerpObjects().empty());
  EXPECT_TRUE(Space::faceObjects().empty());
  ASSERT_EQ(Space::lerpObjectsSurface().size(), 1u);
  EXPECT_EQ(Space::lerpObjectsSurface()[0], glider);
  // The turn lerp that faceObjectAlways started is not clearAll's business.
  EXPECT_EQ(Space::lerpTurnObjects().size(), 1u);
}

}  // namespace
}  // namespace terravox
