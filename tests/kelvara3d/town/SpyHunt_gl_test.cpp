// The spy hunt on the started world: the two waits that move Simon from his desk to the beach and on to the bandit,
// the back room, the bandit's flight and attack, and the blows that end the quest.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/town/NewsroomTown.h"
#include "kelvara3d/town/SpyHunt.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d::town_test {
namespace {

using terravox::Space;

NewsroomOptions newsroomOnly(std::vector<std::pair<std::string, platform::KeyValueStore::StoredValue>> store) {
  NewsroomOptions options = withStore(std::move(store), {{"sounds/die.mp3", 1000}, {"sounds/struck.mp3", 1000}});
  options.hideout = false;
  return options;
}

void expectAt(const Pointer& object, double x, double y, double tolerance = 1e-6) {
  const auto p = NewsroomTown::at(object);
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

// A game saved while the newsroom wait ran: the saved wait does not hold Simon back, the next meeting starts it,
// and he leaves at the first check that finds the player more than 2 away.
TEST(NewsroomWaitTest, AMeetingStartsTheWaitThatEndsWhenThePlayerIsMoreThanTwoAway) {
  NewsroomTown town(newsroomOnly({{"journalist2inwait", true}}));
  auto& state = town.state();
  const Pointer simon = state.journalist2;
  ASSERT_TRUE(simon);
  EXPECT_FALSE(state.journalist2inwait);
  expectAt(simon, SpyHunt::seatX, SpyHunt::seatY);

  town.stand(SpyHunt::seatX, SpyHunt::seatY - 0.5);
  EXPECT_EQ(NewsroomTown::chatter(simon), (std::vector<std::string>{"Sure", "Okay", "What about it?"}));
  EXPECT_EQ(town.savedFlag("journalist2inwait"), true);
  EXPECT_EQ(town.printed("go beach"), 1u);

  // A second meeting during the wait starts nothing more.
  town.stand(SpyHunt::seatX + 1.5, SpyHunt::seatY);
  town.stand(SpyHunt::seatX, SpyHunt::seatY - 0.5);
  town.town.advance(60);
  EXPECT_EQ(town.printed("go beach try again"), 1u);
  expectAt(simon, SpyHunt::seatX, SpyHunt::seatY);
  EXPECT_FALSE(state.journalist2newsroomseen);

  town.stand(SpyHunt::seatX + 2.5, SpyHunt::seatY);
  town.town.advance(60);
  EXPECT_EQ(town.printed("now to beach"), 1u);
  expectAt(simon, SpyHunt::beachX, SpyHunt::beachY);
  EXPECT_EQ(town.savedFlag("journalist2newsroomseen"), true);
  EXPECT_EQ(town.savedFlag("journalist2inwait"), false);
  EXPECT_TRUE(state.journalist2board->visible);
  EXPECT_EQ(town.printedStart("go beach"), 3u);
}

// Simon at the beach: meeting him starts 60 s checks; the first that finds the player more than 10 away sends him to
// the bandit.
TEST(BeachWaitTest, TheFirstCheckWithThePlayerMoreThanTenAwaySendsSimonToTheBandit) {
  NewsroomOptions options = withStore({{"journalist2newsroomseen", true}});
  NewsroomTown town(options);
  auto& state = town.state();
  const Pointer simon = state.journalist2;
  ASSERT_TRUE(simon);
  town.stand(SpyHunt::beachX, SpyHunt::beachY - 2);
  EXPECT_EQ(town.printed("seen journalist2 at beach"), 1u);
  EXPECT_TRUE(state.journalist2inwait);
  EXPECT_EQ(NewsroomTown::chatter(simon),
            (std::vector<std::string>{"I better head back to the newsroom", "Interesting.."}));
  town.town.advance(60);
  EXPECT_EQ(town.printedStart("check away from beach"), 1u);
  EXPECT_FALSE(state.journalist2beachseen);

  // He strolls up to 1.5 from his spot.
  town.stand(SpyHunt::beachX, SpyHunt::beachY - 12);
  town.town.advance(60);
  EXPECT_EQ(town.printedStart("check away from beach"), 2u);
  EXPECT_EQ(town.printed("now to bandit"), 1u);
  EXPECT_EQ(town.savedFlag("journalist2beachseen"), true);
  EXPECT_FALSE(state.journalist2inwait);
  ASSERT_TRUE(state.bandit);
  const auto bandit = NewsroomTown::at(state.bandit);
  expectAt(simon, bandit.x, bandit.y + 1);
  EXPECT_EQ(NewsroomTown::triggerSize(simon), 8);
  // He stays there, his stroll at the beach over.
  town.town.advance(120);
  EXPECT_EQ(town.printedStart("check away from beach"), 2u);
  expectAt(simon, bandit.x, bandit.y + 1);
}

TEST(BeachWaitTest, AClosedPageRunsNoLaterCheck) {
  NewsroomTown town(newsroomOnly({{"journalist2newsroomseen", true}}));
  town.stand(SpyHunt::beachX, SpyHunt::beachY - 2);
  ASSERT_EQ(town.printed("seen journalist2 at beach"), 1u);
  auto closing = town.state().close(false);
  ASSERT_TRUE(town.town.settle([&] { return closing.isReady(); }));
  EXPECT_EQ(terravox::PlainDelays::pendingCount(), 0u);
  town.town.advance(130);
  EXPECT_EQ(town.printedStart("check away from beach"), 0u);
}

// Simon still in the newsroom, the bandit at his hideout. Each test moves the hunt on for good (the bandit's first
// flight, Simon's wait), so each has a town of its own.
class NewsroomStageTest : public ::testing::Test {
 protected:
  NewsroomTown town;
};

TEST_F(NewsroomStageTest, TheBanditFleesFromThePlayerToHisFarthestSpotAndAgainWhileFollowed) {
  auto& state = town.state();
  const Pointer bandit = state.bandit;
  ASSERT_TRUE(bandit);
  EXPECT_TRUE(state.loadedbandit);
  town.town.walkTo(305, 428);
  EXPECT_EQ(NewsroomTown::speech(bandit), (std::vector<std::string>{"Simon?", " "}));
  town.town.advance(0.5);
  EXPECT_TRUE(town.saidAt("bandit", "Simon?"));
  // Followed at one unit, he flees again at the 15 s check.
  for (int step = 0; step < 25; ++step) {
    const auto p = NewsroomTown::at(bandit);
    town.town.walkTo(p.x + 0.3, p.y - 1);
    town.town.advance(0.5);
  }
  EXPECT_EQ(town.printed("bandit timer"), 0u);
  expectAt(bandit, 304.93, 433.7, 0.05);
  for (int step = 0; step < 6; ++step) {
    const auto p = NewsroomTown::at(bandit);
    town.town.walkTo(p.x + 0.3, p.y - 1);
    town.town.advance(0.5);
  }
  EXPECT_EQ(town.printed("bandit timer"), 1u);
  EXPECT_EQ(NewsroomTown::speech(bandit), (std::vector<std::string>{"Stop following me", " "}));
  town.stand(320, 420);
  town.town.advance(20);
  expectAt(bandit, 300.79, 427.31, 0.05);
  EXPECT_EQ(town.printed("trigger out bandit") >= 1u, true);
}

TEST_F(NewsroomStageTest, TheBackRoomFreezesThePlayerBeforeSimonUntilHeSitsAgainAndNotOnceHeHasLeft) {
  auto& state = town.state();
  const Pointer simon = state.journalist2;
  ASSERT_TRUE(simon);
  const int64_t entered = town.town.game.now();
  town.stand(375.6, 281.0);
  EXPECT_TRUE(terravox::You::immobile);
  town.town.advance(2);
  expectAt(state.camera, 377.67, 281.64);
  const auto called = town.saidAt("Simon", "Hey, where are you going");
  ASSERT_TRUE(called);
  EXPECT_GE(*called - entered, 2000);
  town.town.advance(9);
  EXPECT_TRUE(terravox::You::immobile);
  town.town.advance(1);
  EXPECT_FALSE(terravox::You::immobile);
  EXPECT_EQ(town.printed("journalist2 sit down"), 1u);
  town.town.advance(4);
  expectAt(simon, SpyHunt::seatX, SpyHunt::seatY);
  EXPECT_NEAR(Space::getObjTurn(*simon), 180, 1e-6);

  // Once the newsroom wait has sent him to the beach, the back room does nothing.
  town.stand(382, 281);
  town.town.advance(120);
  ASSERT_TRUE(state.journalist2newsroomseen);
  const size_t entries = town.printed("in newsroomback");
  town.stand(375.6, 281.0);
  EXPECT_EQ(town.printed("in newsroomback"), entries + 1);
  EXPECT_FALSE(terravox::You::immobile);
  expectAt(state.camera, 375.6, 281.0);
}

// Simon with the bandit: blows land only while the two stand together, and both deaths end the quest once.
TEST(BanditStageTest, BlowsApartChangeNothingAndTheBanditAttacksWhenMet) {
  NewsroomTown town(withStore({{"journalist2newsroomseen", true}, {"journalist2beachseen", true}}));
  auto& state = town.state();
  town.town.advance(1.5);
  const Pointer simon = state.journalist2;
  const Pointer bandit = state.bandit;
  ASSERT_TRUE(simon && bandit);

  // Met, he attacks at once and calls out 5 s later.
  const auto home = NewsroomTown::at(bandit);
  // In sight first (he hides beyond 8), then within his reach of 3.
  town.stand(home.x - 5, home.y);
  EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*bandit));
  const int64_t met = town.town.game.now();
  town.town.walkTo(home.x - 2.5, home.y);
  EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*bandit));
  town.town.advance(5.5);
  const auto called = town.saidAt("bandit", "Stand and deliver");
  ASSERT_TRUE(called);
  EXPECT_GE(*called - met, 5000);
  EXPECT_LE(*called - met, 5500);

  auto b = NewsroomTown::at(bandit);
  Space::worldToLocalSurfaceObj(simon, b.x, b.y + 7.2, 0);
  town.strike(bandit);
  EXPECT_EQ(StateKelvara3D::getActorHealth(*bandit), 1);
  EXPECT_EQ(town.printedStart("bandit - journalist too far away"), 1u);

  b = NewsroomTown::at(bandit);
  Space::worldToLocalSurfaceObj(simon, b.x, b.y + 10.5, 0);
  town.strike(simon);
  EXPECT_EQ(StateKelvara3D::getActorHealth(*simon), 1);
  EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*simon));
  const int64_t struck = town.town.game.now();
  town.town.advance(2.5);
  EXPECT_EQ(NewsroomTown::speech(simon),
            (std::vector<std::string>{"Stop hitting me!", "I have a dead line", "Go away!"}));
  EXPECT_TRUE(town.saidAt("Simon", "Stop hitting me!", struck));
}

TEST(BanditStageTest, KillingBothWithTheSwordInEitherOrderEndsTheQuestOnce) {
  for (const bool banditFirst : {true, false}) {
    SCOPED_TRACE(banditFirst ? "bandit first" : "Simon first");
    NewsroomTown town(withStore({{"journalist2newsroomseen", true}, {"journalist2beachseen", true}}));
    auto& state = town.state();
    town.town.advance(1.5);
    const Pointer simon = state.journalist2;
    const Pointer bandit = state.bandit;
    ASSERT_TRUE(simon && bandit);
    StateKelvara3D::weapon = "sword";
    const Pointer first = banditFirst ? bandit : simon;
    const Pointer second = banditFirst ? simon : bandit;
    town.strike(first);
    EXPECT_TRUE(StateKelvara3D::actorIsDead(*first));
    EXPECT_FALSE(StateKelvara3D::actorIsDead(*second));
    if (banditFirst) {
      EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*simon));
      town.town.advance(5.1);
      EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*simon));
    }
    town.strike(second);
    EXPECT_TRUE(StateKelvara3D::actorIsDead(*second));
    town.town.advance(14.5);
    EXPECT_FALSE(state.donequest);
    EXPECT_EQ(town.savedFlag("donequest"), std::nullopt);
    town.town.advance(1);
    EXPECT_TRUE(state.donequest);
    EXPECT_EQ(town.savedFlag("donequest"), true);
  }
}

}  // namespace
}  // namespace kelvara3d::town_test
