// The market quarter's townsfolk on the world started up to the taverns quarter: the bottle-shop owner's tasting,
// the knight at the table, the apple pie, Jeremy's home (bread, bed and the eviction), the exercise yard's loop,
// and the beggar's blows (last: they kill the player).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TavernsTown.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/MarketTownsfolk.h"
#include "terravox/Camera.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Math.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d::tavern_test {
namespace {

using terravox::Space;

// In the street, clear of every trigger of the quarter.
constexpr double streetX = 379.5;
constexpr double streetY = 262.5;

bool holds(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

double distanceTo(const terravox::engine::Vector3& at, double x, double y) {
  return std::hypot(at.x - x, at.y - y);
}

class MarketTownsfolkTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { releaseTown(); }
  void SetUp() override {
    ASSERT_EQ(placementFailures(town), std::vector<std::string>{});
    town.walkTo(streetX, streetY);
    town.advance(0.5);
    terravox::You::setImmobile();
    state.setHealth(1);
  }
  void TearDown() override { terravox::Math::reset(); }

  TownFixture& town = tavernTown();
  StateKelvara3D& state = *town.state;
  MarketQuarter& quarter = *state.world->marketQuarter;
};

TEST_F(MarketTownsfolkTest, TheBottleShopOwnerBurpsTalksWalksOutAndComesBack) {
  const Pointer owner = quarter.bottleShopOwner;
  const double homeX = *terravox::Room::getX(*quarter.bottleShopRoom) + 0.8;
  const double homeY = *terravox::Room::getY(*quarter.bottleShopRoom);
  forgetLines(owner);
  scriptAll(town, 0);
  town.walkTo(375.64, 267.14);
  town.advance(0.1);
  EXPECT_TRUE(holds(town.sounds(), "sounds/burp.wav"));
  EXPECT_FALSE(holds(town.sounds(), "sounds/burp2.wav"));
  EXPECT_EQ(speechOf(owner), std::vector<std::string>{"Pardon me"});
  EXPECT_TRUE(chatterOf(owner).empty());
  town.advance(5);
  EXPECT_TRUE(holds(town.sounds(), "sounds/burp2.wav"));
  EXPECT_EQ(chatterOf(owner).front(), "I can see two of you.");
  town.advance(10.8);
  EXPECT_LT(distanceTo(Space::localToWorldObj(*owner), homeX, homeY), 0.01);
  town.advance(1.5);
  EXPECT_LT(distanceTo(Space::localToWorldObj(*owner), 376.49, 266.72), 0.01);
  town.advance(6.5);
  EXPECT_LT(distanceTo(Space::localToWorldObj(*owner), 376.49, 266.72), 0.01);
  town.advance(4);
  EXPECT_LT(distanceTo(Space::localToWorldObj(*owner), homeX, homeY), 0.01);
}

TEST_F(MarketTownsfolkTest, TheKnightAtTheTableGetsUpOnceAndSitsDownAgainFiveSecondsAfterThePlayerLeaves) {
  const Pointer knight = quarter.tableKnight;
  ASSERT_TRUE(quarter.tableKnightSeated);
  town.walkTo(384.5, 251.81);
  town.advance(3);
  // A second entering while he stands changes nothing: his walk still starts at 4 s.
  terravox::BaseObject::getDistanceTrigger(*knight)->trigger(true);
  town.advance(1.5);
  EXPECT_FALSE(quarter.tableKnightSeated);
  EXPECT_GT(distanceTo(Space::localToWorldObj(*knight), 383.5, 251.81), 0.02);

  town.advance(5);
  town.walkTo(386, 253.5);
  EXPECT_TRUE(quarter.tableKnightSeated);
  town.advance(5.5);
  EXPECT_LT(distanceTo(Space::localToWorldObj(*knight), 383.5, 251.81), 0.01);
  EXPECT_NEAR(std::remainder(Space::getObjTurn(*knight) - 180, 360.0), 0, 0.5);
}

TEST_F(MarketTownsfolkTest, TheApplePieDoublesHealthAndAddsAFifth) {
  for (const auto& [health, eaten] : {std::pair{0.3, 0.8}, std::pair{0.4, 1.0}}) {
    SCOPED_TRACE(health);
    state.setHealth(health);
    sendCommand(quarter.applePie, platform::Value());
    EXPECT_DOUBLE_EQ(state.health, eaten);
  }
  town.advance(5.5);
  EXPECT_EQ(speechOf(quarter.oldLady), (std::vector<std::string>{"Did you like it?", "How did it taste?"}));
}

TEST_F(MarketTownsfolkTest, BreadAndBedGetThePlayerThrownOutAndASecondTheftAttacked) {
  const Pointer jeremy = quarter.jeremy;
  // In Jeremy's home once the welcome is said.
  const auto insideHome = [&] {
    town.walkTo(396.75, 301.9);
    town.advance(5.5);
    forgetLines(jeremy);
  };
  const auto thrownOut = [&](const std::string& firstLine) {
    EXPECT_TRUE(terravox::You::immobile);
    EXPECT_EQ(speechOf(jeremy).front(), firstLine);
    town.advance(5.4);
    EXPECT_TRUE(terravox::You::immobile);
    town.advance(3);
    EXPECT_FALSE(terravox::You::immobile);
    EXPECT_LT(distanceTo(playerPlace(town), 396.09, 303.26), 0.01);
  };

  ASSERT_FALSE(quarter.jeremyWarned);
  town.walkTo(398, 302.1);
  town.advance(0.1);
  thrownOut("Hey. Where do you think you're going?");
  EXPECT_FALSE(quarter.jeremyWarned);

  insideHome();
  sendCommand(quarter.bread, platform::Value());
  town.advance(0.1);
  thrownOut("Hey! Why are you stealing our bread?");
  EXPECT_TRUE(quarter.jeremyWarned);

  insideHome();
  sendCommand(quarter.bread, platform::Value());
  town.advance(2.9);
  EXPECT_TRUE(speechOf(jeremy).empty());
  EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*jeremy));
  town.advance(0.2);
  EXPECT_EQ(speechOf(jeremy),
            (std::vector<std::string>{"I told you not to come back!", "Now I'm going to thump you."}));
  EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*jeremy));
  terravox::BaseObject::clearTimers(*jeremy);

  town.walkTo(398, 302.1);
  town.advance(0.1);
  thrownOut("Hey. Where do you think you're going?");
  EXPECT_TRUE(quarter.jeremyWarned);
}

TEST_F(MarketTownsfolkTest, TheExerciseYardsLoopFadesInOverTwoSecondsAndOutOverOne) {
  const auto fadeOf = [](const terravox::Sound::Player& player) -> const terravox::Sound::FadeRecord* {
    for (const auto& fade : terravox::Sound::soundlist) {
      if (fade.soundto == player || fade.soundfrom == player) return &fade;
    }
    return nullptr;
  };
  town.walkTo(365.82, 279.45);
  const auto player = quarter.exerciseSound;
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(holds(town.sounds(), "sounds/starjump.mp3"));
  EXPECT_TRUE(terravox::Sound::isPlaying(player));
  const auto* in = fadeOf(player);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->soundto, player);
  EXPECT_EQ(in->fadetime, 2);
  EXPECT_EQ(in->tovolume, 0.1);

  town.advance(3);
  town.walkTo(streetX, streetY);
  const auto* out = fadeOf(player);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->soundfrom, player);
  EXPECT_EQ(out->fadetime, 1);
  town.advance(1.5);
  EXPECT_FALSE(terravox::Sound::isPlaying(player));
}

TEST_F(MarketTownsfolkTest, TheBeggarHitsEveryFiveSecondsUntilThePlayerLeavesHisBox) {
  const auto at = Space::localToWorldObj(*quarter.beggar);
  // Near enough to see him (a hidden character's box is not tested), then into his box.
  town.walkTo(at.x + 3, at.y + 1);
  town.advance(0.5);
  town.walkTo(at.x + 1, at.y);
  // Facing him, so he stops between the player and his place.
  terravox::Camera::setTurn(270);
  town.advance(4.9);
  EXPECT_EQ(state.health, 1);
  town.advance(0.2);
  EXPECT_DOUBLE_EQ(state.health, 0.8);
  town.advance(5);
  EXPECT_DOUBLE_EQ(state.health, 0.6);
  town.advance(1.9);
  town.walkTo(at.x + 3.5, at.y);
  town.advance(4);
  EXPECT_DOUBLE_EQ(state.health, 0.6);
  EXPECT_TRUE(terravox::BaseObject::getTimers(*quarter.beggar).empty());
}

// Last of the suite: the player dies.
TEST_F(MarketTownsfolkTest, TheSecondBlowAtPointThreeKillsThePlayerAndTheBeggarSitsDownSayingSo) {
  const auto at = Space::localToWorldObj(*quarter.beggar);
  state.setHealth(0.3);
  forgetLines(quarter.beggar);
  town.walkTo(at.x + 3, at.y + 1);
  town.advance(0.5);
  town.walkTo(at.x + 1, at.y);
  town.advance(5.1);
  EXPECT_NEAR(state.health, 0.1, 1e-9);
  town.advance(5);
  EXPECT_EQ(state.health, 0);
  EXPECT_TRUE(holds(town.toasts(), "Your life force drifts away..."));
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_NE(speechOf(quarter.beggar), std::vector<std::string>{"Some people dont listen"});
  town.advance(5);
  EXPECT_EQ(speechOf(quarter.beggar), std::vector<std::string>{"Some people dont listen"});
  town.advance(5);
  EXPECT_EQ(state.health, 0);
}

}  // namespace
}  // namespace kelvara3d::tavern_test
