/*
 * Drives BaseObject's distance-trigger pass with the camera standing in for the player. triggerAt
 * lists a node with a box around it, playerAt moves the camera, and each BaseObject::update tests
 * the listed triggers. Each test raises a "trigger" event whose action is true on entering and
 * false on leaving. The cases cover box edges, hidden nodes, re-setting, disabling and
 * re-enabling, listeners that change the list mid-pass, and touch and custom triggers.
 * BaseObject::reset clears the list between cases that share one fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {
namespace {

using platform::Value;
using Pointer = std::shared_ptr<engine::Object3D>;

class DistanceTriggerPassTest : public ::testing::Test {
 protected:
  DistanceTriggerPassTest() {
    // Registering this camera is what lets playerAt's moves reach the pass.
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    Camera::init(camera, 800, 600);
  }

  // The player stands at world (x, y): scene (x, height, -y).
  void playerAt(double x, double y) { camera->position.set(x, 1.6, -y); }

  // A node at world (x, y) with a box of `dist` and a listener recording every action it hears.
  Pointer triggerAt(double x, double y, double dist, std::vector<bool>* heard) {
    auto object = std::make_shared<engine::Object3D>();
    object->position.set(x, 0, -y);
    // A single dist gives the same extent on all four sides, so dist 1 at (10, 10) spans x 9 to 11
    // and y 9 to 11.
    BaseObject::setDistanceTrigger(object, {.dist = Value(dist)});
    if (heard) {
      BaseObject::getDistanceTrigger(*object)->addEventListener(
          "trigger", [heard](engine::Event& e) { heard->push_back(e.action.asBool()); });
    }
    return object;
  }

  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
};

TEST_F(DistanceTriggerPassTest, TheBoxHoldsItsWestSouthAndNorthEdgesButNotItsEastEdge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double x, y;
    bool inside;
  };
  // For the box from 9 to 11 only the east edge is excluded: x 11 is outside while 10.999 and 9
  // are inside, and y includes both 9 and 11.
  const std::vector<Case> cases = {
      {"west edge", 9, 10, true},
      {"east edge", 11, 10, false},
      {"south edge", 10, 9, true},
      {"north edge", 10, 11, true},
      {"just inside east", 10.999, 10, true},
      {"beyond west", 8.999, 10, false},
      {"beyond north", 10, 11.001, false},
      {"NaN x", nan, 10, false},
      {"NaN y", 10, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting between cases drops the previous case's trigger, so only this case's node is
    // tested.
    BaseObject::reset();
    std::vector<bool> heard;
    const Pointer object = triggerAt(10, 10, 1, &heard);
    playerAt(c.x, c.y);
    BaseObject::update();
    EXPECT_EQ(BaseObject::getDistanceTrigger(*object)->inside, c.inside);
    EXPECT_EQ(heard, c.inside ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

TEST_F(DistanceTriggerPassTest, WalkingInStayingAndWalkingOutRaisesOneEventEachWay) {
  std::vector<bool> heard;
  triggerAt(0, 0, 2, &heard);
  platform::Console::Capture capture;
  // With dist 2 the box spans -2 to 2 on x, so -1 enters, 0 and 1 stay without events, 5 leaves
  // and 6 adds nothing.
  for (double x : {-5.0, -1.0, 0.0, 1.0, 5.0, 6.0}) {
    playerAt(x, 0);
    BaseObject::update();
  }
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  // Each dispatched event also prints one console line.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"trigger", "trigger"}));
}

TEST_F(DistanceTriggerPassTest, AHiddenObjectIsTestedOnlyWhenItDoesNotIgnoreHiding) {
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore);
    BaseObject::reset();
    auto object = std::make_shared<engine::Object3D>();
    object->visible = false;
    // With ignoreifhidden true the invisible node is skipped and nothing is heard. With false it
    // is tested anyway, entering at 0 and leaving at 5.
    BaseObject::setDistanceTrigger(object, {.dist = Value(1), .ignoreifhidden = ignore});
    std::vector<bool> heard;
    BaseObject::getDistanceTrigger(*object)->addEventListener(
        "trigger", [&](engine::Event& e) { heard.push_back(e.action.asBool()); });
    playerAt(0, 0);
    BaseObject::update();
    playerAt(5, 0);
    BaseObject::update();
    EXPECT_EQ(heard, (ignore ? std::vector<bool>{} : std::vector<bool>{true, false}));
  }
}

TEST_F(DistanceTriggerPassTest, SettingAListedTriggerAgainChangesItsBoxAndKeepsItsListeners) {
  std::vector<bool> heard;
  const Pointer object = triggerAt(0, 0, 1, &heard);
  playerAt(0, 0);
  BaseObject::update();
  platform::Console::Capture capture;
  // Re-setting a trigger that is still listed updates its four extents in place, prints nothing,
  // keeps its inside state and listeners, and leaves a single list entry.
  BaseObject::setDistanceTrigger(object,
                                 {.ndist = Value(3), .edist = Value(3.0), .sdist = Value(2), .wdist = Value(1.5)});
  EXPECT_TRUE(capture.lines().empty()) << "a listed trigger changes quietly";
  const auto trigger = BaseObject::getDistanceTrigger(*object);
  EXPECT_EQ((std::vector<double>{trigger->ndist, trigger->edist, trigger->sdist, trigger->wdist}),
            (std::vector<double>{3, 3, 2, 1.5}));
  EXPECT_TRUE(trigger->inside);
  // The east extent of 3 keeps x 2.5 inside, so no leave event follows.
  playerAt(2.5, 0);
  BaseObject::update();
  EXPECT_EQ(heard, std::vector<bool>{true}) << "still inside the wider box";
  EXPECT_EQ(BaseObject::triggerList().size(), 1u);

  // Unlisted, the same call makes a new trigger: the old listeners are gone and the extents are printed as given.
  BaseObject::disableDistanceTrigger(*object);
  // Once the trigger is disabled, the same call builds a new one and prints each extent as it was
  // given, 3.0 included.
  BaseObject::setDistanceTrigger(object,
                                 {.ndist = Value(3), .edist = Value(3.0), .sdist = Value(2), .wdist = Value(1.5)});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"ndist3 edist3.0 sdist2 wdist1.5"});
  EXPECT_NE(BaseObject::getDistanceTrigger(*object), trigger);
  EXPECT_FALSE(BaseObject::getDistanceTrigger(*object)->hasEventListener("trigger"));
  // Giving ndist alone, without the other three extents, throws std::invalid_argument.
  EXPECT_THROW(BaseObject::setDistanceTrigger(object, {.ndist = Value(3)}), std::invalid_argument);
}

TEST_F(DistanceTriggerPassTest, AReenabledTriggerComparesWithTheSideItLastSaw) {
  struct Case {
    const char* name;
    double playerXWhilePaused;
    std::vector<bool> heardAfter;
  };
  const std::vector<Case> cases = {{"left while paused", 5, {true, false}}, {"still inside", 0, {true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseObject::reset();
    std::vector<bool> heard;
    const Pointer object = triggerAt(0, 0, 1, &heard);
    playerAt(0, 0);
    BaseObject::update();
    // While disabled the trigger is not tested, so moving away raises no event.
    BaseObject::disableDistanceTrigger(*object);
    playerAt(c.playerXWhilePaused, 0);
    BaseObject::update();
    EXPECT_EQ(heard, std::vector<bool>{true});
    BaseObject::reenableDistanceTrigger(object);
    // Re-enabling twice still lists the trigger once, and it keeps the inside state it last saw.
    BaseObject::reenableDistanceTrigger(object);
    EXPECT_EQ(BaseObject::triggerList().size(), 1u);
    // The next pass compares with that kept state: at x 5 it sends a leave event, and at 0 it
    // stays silent.
    BaseObject::update();
    EXPECT_EQ(heard, c.heardAfter);
  }
}

TEST_F(DistanceTriggerPassTest, ListenersChangingTheListMidPassLeaveEachListedObjectTestedOnce) {
  // Five triggers around the player, listed A to E; the pass reaches E first. `actions[k]` runs inside the
  // listener of object k.
  struct Case {
    const char* name;
    std::map<int, std::vector<std::pair<char, int>>> actions;  // 'd' disables, 'r' re-enables
    std::vector<int> expectedHeard;                            // events heard per object A..E
  };
  // The pass visits E, D, C, B, A. Objects disabled before their turn are skipped, objects already
  // tested keep their event, and one disabled and re-enabled before its turn is still tested once.
  const std::vector<Case> cases = {
      {"E unlists itself", {{4, {{'d', 4}}}}, {1, 1, 1, 1, 1}},
      {"E unlists itself and the two first", {{4, {{'d', 4}, {'d', 0}, {'d', 1}}}}, {0, 0, 1, 1, 1}},
      {"C unlists itself and the two tested ones", {{2, {{'d', 2}, {'d', 3}, {'d', 4}}}}, {1, 1, 1, 1, 1}},
      {"D unlists and relists A", {{3, {{'d', 0}, {'r', 0}}}}, {1, 1, 1, 1, 1}},
      {"E unlists B, C and D", {{4, {{'d', 1}, {'d', 2}, {'d', 3}}}}, {1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseObject::reset();
    std::vector<Pointer> objects;
    std::vector<int> heard(5, 0);
    // All five sit within 0.4 of the player with dist 10, so each box holds the player and each
    // would enter.
    for (int k = 0; k < 5; ++k) objects.push_back(triggerAt(k * 0.1, 0, 10, nullptr));
    for (int k = 0; k < 5; ++k) {
      // The listener counts events per index, then runs that object's scripted disables and
      // re-enables while the pass is still running.
      BaseObject::getDistanceTrigger(*objects[k])->addEventListener("trigger", [&, k](engine::Event&) {
        ++heard[k];
        auto found = c.actions.find(k);
        if (found == c.actions.end()) return;
        for (auto [what, target] : found->second) {
          if (what == 'd') BaseObject::disableDistanceTrigger(*objects[target]);
          if (what == 'r') BaseObject::reenableDistanceTrigger(objects[target]);
        }
      });
    }
    playerAt(0, 0);
    BaseObject::update();
    EXPECT_EQ(heard, c.expectedHeard);
  }
}

TEST_F(DistanceTriggerPassTest, TouchTriggersGoToTheNodeAndItsPresentDescendants) {
  auto root = std::make_shared<engine::Object3D>();
  auto child = std::make_shared<engine::Object3D>();
  auto grandchild = std::make_shared<engine::Object3D>();
  root->add(child);
  child->add(grandchild);
  // Setting the touch trigger on the root gives the root and each descendant present at that
  // moment the same trigger object.
  BaseObject::setTouchTrigger(*root);
  const auto first = BaseObject::getTouchTrigger(*root);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BaseObject::getTouchTrigger(*child), first);
  EXPECT_EQ(BaseObject::getTouchTrigger(*grandchild), first);
  auto later = std::make_shared<engine::Object3D>();
  root->add(later);
  // A child added later inherits nothing until setTouchTrigger runs again. That call hands the
  // whole tree, late child included, one new object.
  EXPECT_EQ(BaseObject::getTouchTrigger(*later), nullptr);
  BaseObject::setTouchTrigger(*root);
  EXPECT_NE(BaseObject::getTouchTrigger(*grandchild), first);
  EXPECT_EQ(BaseObject::getTouchTrigger(*grandchild), BaseObject::getTouchTrigger(*later));
}

TEST_F(DistanceTriggerPassTest, HasCustomTriggerNeedsTheTriggerAndAListenerListForTheType) {
  engine::Object3D character;
  EXPECT_FALSE(BaseObject::hasCustomTrigger(character, "deadtrigger"));
  // setCustomTrigger alone is not enough: hasCustomTrigger also needs a listener for the asked
  // type.
  BaseObject::setCustomTrigger(character);
  EXPECT_FALSE(BaseObject::hasCustomTrigger(character, "deadtrigger"));
  BaseObject::getCustomTrigger(character)->addEventListener("deadtrigger", [](engine::Event&) {});
  EXPECT_TRUE(BaseObject::hasCustomTrigger(character, "deadtrigger"));
  EXPECT_FALSE(BaseObject::hasCustomTrigger(character, "strucktrigger"));
  BaseObject::setCustomTrigger(character);
  EXPECT_FALSE(BaseObject::hasCustomTrigger(character, "deadtrigger")) << "a new trigger drops the old listeners";
}

}  // namespace
}  // namespace terravox
