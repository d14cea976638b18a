// The fields outside the walls on the started page: the shepherd who comes to a player lingering among his sheep,
// the second shepherd's walk, the kindling theft and the wild dog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/town/CoastWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Room.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d::coast_test {
namespace {

using terravox::BaseObject;

class FieldScriptsTest : public CoastWorldTest {
 protected:
  void SetUp() override { town_ = &world(); }

  TownFixture& town() { return *town_; }
  StateKelvara3D& state() { return *town_->state; }
  std::shared_ptr<FieldScripts> fields() { return fieldsOf(*town_); }
  size_t printed(const std::string& line) {
    const auto lines = town_->consoleLines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  size_t registered(const Pointer& npc) {
    return static_cast<size_t>(std::count(state().npcs.begin(), state().npcs.end(), npc));
  }

 private:
  TownFixture* town_ = nullptr;
};

// The watch starts at the entry (time 0 here); the player moves at the given times. The shepherd comes at the first
// tick that finds the player where the previous one did, and attacks 20 s later unless the player has moved since.
TEST_F(FieldScriptsTest, TheShepherdComesToAPlayerStandingStillAndAttacksWhenHeDoesNotMove) {
  struct Row {
    std::string name;
    std::vector<double> moves;
    double comes;
    bool attacks;
  };
  const std::vector<Row> rows{
      {"moved after he came", {15}, 10, false},
      {"still", {}, 10, true},
      {"moving at first", {5}, 20, true},
  };
  const auto fields = this->fields();
  const Pointer& shepherd = fields->shepherd;
  // Within 4 of his hiding spot (his distance for hiding), he stays out of sight until he comes.
  arriveAt(town(), 414.0, 262.0);
  ASSERT_GE(printed("in sheep"), 1u);
  EXPECT_FALSE(shepherd->visible);
  pauseFrames(town());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BaseObject::clearAll(*shepherd);
    BaseObject::clearTimers(*fields->sheepFieldRoom);
    shepherd->visible = false;
    forgetSpeech(*shepherd);
    const size_t registeredBefore = registered(shepherd);
    const size_t comeBefore = printed("lingerd");
    town().walkTo(414.0, 262.0);
    fields->onSheepField(true);

    double now = 0;
    double x = 414.0;
    const auto until = [&](double time) {
      for (const double move : row.moves) {
        if (move > now && move <= time) {
          town().game.advance(std::llround((move - now) * 1000));
          now = move;
          x += 0.01;
          town().walkTo(x, 262.0);
          now += 0.04;
        }
      }
      town().game.advance(std::llround((time - now) * 1000));
      now = time;
    };
    until(row.comes - 0.001);
    EXPECT_FALSE(shepherd->visible);
    until(row.comes);
    EXPECT_TRUE(shepherd->visible);
    EXPECT_EQ(printed("lingerd"), comeBefore + 1);
    until(row.comes + 6.999);
    EXPECT_EQ(firstLine(*shepherd), "");
    until(row.comes + 7);
    EXPECT_EQ(firstLine(*shepherd), "Hey, I know what you're up to");
    until(row.comes + 19.999);
    EXPECT_EQ(registered(shepherd), registeredBefore);
    EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*shepherd));
    until(row.comes + 20);
    EXPECT_EQ(registered(shepherd), registeredBefore + (row.attacks ? 1 : 0));
    EXPECT_EQ(StateKelvara3D::actorIsAttacking(*shepherd), row.attacks);
    if (row.attacks) {
      EXPECT_EQ(terravox::Mob::getName(*shepherd), "sheperd");
      until(row.comes + 27);
      EXPECT_EQ(firstLine(*shepherd), "You must be deaf");
    }
    // No second visit while he is there.
    until(row.comes + 40);
    EXPECT_EQ(printed("lingerd"), comeBefore + 1);
  }
  BaseObject::clearAll(*shepherd);
  auto& npcs = state().npcs;
  npcs.erase(std::remove(npcs.begin(), npcs.end(), shepherd), npcs.end());
  resumeFrames(town());
  town().walkTo(379.08, 338.82);
  EXPECT_GE(printed("out sheep"), 1u);
  EXPECT_FALSE(shepherd->visible);
}

// The player lingers near the field's north edge until the shepherd attacks, then steps out of the field: the
// shepherd is hidden, his attack ends, and no blow lands while the player stands just outside.
TEST_F(FieldScriptsTest, TheShepherdsAttackEndsWhenThePlayerLeavesTheField) {
  const auto fields = this->fields();
  const Pointer& shepherd = fields->shepherd;
  const double x = 414.0;
  const double inside = 267.8;  // the field's box reaches 8 north of its point (260.357)
  arriveAt(town(), x, inside);
  pauseFrames(town());
  BaseObject::clearAll(*shepherd);
  BaseObject::clearTimers(*fields->sheepFieldRoom);
  shepherd->visible = false;
  fields->onSheepField(true);
  town().game.advance(30000);
  ASSERT_TRUE(StateKelvara3D::actorIsAttacking(*shepherd));
  state().setHealth(1.0);
  const size_t outs = printed("out sheep");

  resumeFrames(town());
  arriveAt(town(), x, inside + 1);
  EXPECT_EQ(printed("out sheep"), outs + 1);
  EXPECT_FALSE(shepherd->visible);
  EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*shepherd));
  town().advance(30);
  EXPECT_EQ(state().health, 1.0);

  auto& npcs = state().npcs;
  npcs.erase(std::remove(npcs.begin(), npcs.end(), shepherd), npcs.end());
}

// He stands hidden by distance until the player comes within 20 of him, and his trigger counts all the same.
TEST_F(FieldScriptsTest, TheSecondShepherdAppearsWithinTwentyWhileHiddenAndGoesWhenThePlayerLeaves) {
  const Pointer& shepherd = fields()->sheperd2;
  ASSERT_FALSE(shepherd->visible);
  const auto at = terravox::Space::localToWorldObj(*shepherd);
  const size_t starts = printed("sheperd2 start moveto again");
  const size_t ends = printed("shepered outsidemoveto");
  town().walkTo(at.x, at.y - 19);
  EXPECT_EQ(printed("sheperd2 start moveto again"), starts + 1);
  EXPECT_TRUE(shepherd->visible);
  EXPECT_FALSE(BaseObject::getTimers(*shepherd).empty());
  // His walk starts at a random point of his route, which may take him out of reach at once: either way, once the
  // player is away (more than 20 east of every point of his route) he is gone.
  arriveAt(town(), 400.0, 300.0);
  EXPECT_EQ(printed("shepered outsidemoveto"), ends + 1);
  EXPECT_FALSE(shepherd->visible);
  EXPECT_TRUE(BaseObject::getTimers(*shepherd).empty());
}

// The three piles of the kindling field, each taken in turn with the random number of its row: the pile goes into
// the inventory at once, the shot is heard x = 4 + 12 r seconds later and costs a tenth of the health when x,
// rounded to whole seconds, has passed; the shout follows 5 s after the shot.
TEST_F(FieldScriptsTest, EachKindlingTheftCostsATenthOfTheHealthAfterTheShot) {
  std::vector<Pointer> piles;
  for (const auto& child : state().scene->children()) {
    if (BaseObject::getTouchTrigger(*child) && std::abs(child->position.x - 197.269) <= 2 &&
        std::abs(-child->position.z - 114.397) <= 2) {
      piles.push_back(child);
    }
  }
  ASSERT_EQ(piles.size(), 3u);
  struct Row {
    double random;
    double shot;
    double health;
  };
  const std::vector<Row> rows{{0, 4.0, 4}, {0.999, 15.988, 16}, {0.5, 10, 10}};
  state().setHealth(1.0);
  pauseFrames(town());
  double expected = 1.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.random);
    stopSounds(town());
    terravox::Math::setScriptedRandoms({row.random});
    BaseObject::getTouchTrigger(*piles[i])->triggermenu(platform::Value());
    terravox::Math::reset();

    EXPECT_EQ(piles[i]->parent(), nullptr);
    ASSERT_FALSE(state().inventoryNames.empty());
    ASSERT_EQ(state().inventoryValues.size(), state().inventoryNames.size());
    ASSERT_EQ(state().inventoryObjectIds.size(), state().inventoryNames.size());
    EXPECT_EQ(state().inventoryNames.back(), "kindling");
    EXPECT_EQ(state().inventoryValues.back(), 20);
    EXPECT_EQ(state().inventoryObjectIds.back(), "");

    // Just before and at each step: the shot, the health step and the shout.
    std::vector<double> samples{row.shot - 0.001, row.shot,         row.health - 0.001,
                                row.health,       row.shot + 4.999, row.shot + 5};
    std::sort(samples.begin(), samples.end());
    double now = 0;
    for (const double at : samples) {
      SCOPED_TRACE(at);
      town().game.advance(std::llround((at - now) * 1000));
      now = at;
      EXPECT_EQ(playing(town(), "sounds/shotgun.mp3"), now >= row.shot);
      EXPECT_EQ(playing(town(), "sounds/hey.mp3"), now >= row.shot + 5);
      EXPECT_NEAR(state().health, now >= row.health ? expected * 0.9 : expected, 1e-12);
    }
    expected *= 0.9;
  }
  EXPECT_NEAR(state().health, 0.729, 1e-12);
  const auto kindling = std::count(state().inventoryNames.begin(), state().inventoryNames.end(), "kindling");
  EXPECT_EQ(kindling, 3);
  state().setHealth(1.0);
}

// The bite comes at the drawn delay, 0 to 5 s after the entry, even when the player turns back at once.
TEST_F(FieldScriptsTest, TheWildDogAttacksWithinFiveSecondsOfEachEntryEvenWhenThePlayerLeavesAtOnce) {
  const auto fields = this->fields();
  const Pointer& dog = fields->wilddog;
  const auto spot = terravox::Space::localToWorldObj(*dog);
  arriveAt(town(), spot.x, spot.y - 3);
  // The delay's bounds, from the drawn number (first, while no delay of an earlier entry is pending).
  pauseFrames(town());
  for (const double random : {0.0, 0.9999}) {
    SCOPED_TRACE(random);
    BaseObject::clearAll(*dog);
    terravox::Math::setScriptedRandoms({random});
    fields->onWildDog(true);
    terravox::Math::reset();
    fields->onWildDog(false);
    const int64_t delay = std::llround(random * 5000);
    town().game.advance(delay == 0 ? 0 : delay - 1);
    town().game.loop.runUntilIdle();
    EXPECT_EQ(StateKelvara3D::actorIsAttacking(*dog), delay == 0);
    town().game.advance(1);
    EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*dog));
  }
  resumeFrames(town());
  // Walking into the dog's reach and straight back out, twice.
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    BaseObject::clearAll(*dog);
    ASSERT_FALSE(StateKelvara3D::actorIsAttacking(*dog));
    // Where he stands now: an attack walks him towards the player.
    const auto at = terravox::Space::localToWorldObj(*dog);
    town().walkTo(at.x, at.y - 0.5);
    town().walkTo(at.x, at.y - 3);
    pauseFrames(town());
    town().advance(4.95);
    EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*dog));
    resumeFrames(town());
  }
  BaseObject::clearAll(*dog);
}

}  // namespace
}  // namespace kelvara3d::coast_test
