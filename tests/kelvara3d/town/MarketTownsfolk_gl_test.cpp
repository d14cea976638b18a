// The market quarter's townsfolk on the world started up to the taverns quarter: the dealer's call, the brewer's
// talk, the chatter of the quarter's people, the rat's scurry, the old lady's and Leanne's talk, the bottle-shop
// owner's tasting, the knight at the table, the apple pie, Jeremy's home (the visit, bread, bed and the eviction),
// the exercise yard's loop, and the beggar's blows. Each test runs on a town of its own: nearly every one changes
// the town for good (a killed rat, a dead player, Jeremy's warning, characters walked off or sat down, scripted
// random draws in long delays).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TavernsTown.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/MarketTownsfolk.h"
#include "terravox/Actor.h"
#include "terravox/Camera.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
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
  void SetUp() override {
    ASSERT_EQ(placementFailures(town), std::vector<std::string>{});
    town.walkTo(streetX, streetY);
    town.advance(0.5);
    terravox::You::setImmobile();
    state.setHealth(1);
  }
  void TearDown() override {
    terravox::Math::reset();
    releaseTown();
  }

  // Shows the character (a hidden character's box is not tested) from a step east of its box of half-size `box`,
  // then walks to just inside (or just outside) the box's east side; answers the game time of that last step.
  int64_t approach(const Pointer& character, double box, bool inside = true) {
    const auto at = Space::localToWorldObj(*character);
    town.walkTo(at.x + box + 1, at.y);
    town.advance(0.4);
    const int64_t now = town.game.now();
    town.walkTo(at.x + (inside ? box - 0.2 : box + 0.2), at.y);
    town.advance(0.1);
    return now;
  }
  void leave() {
    town.walkTo(streetX, streetY);
    town.advance(0.1);
  }

  // What the character said from `since` (game clock) on: each line with its time in seconds after `since`.
  std::vector<std::pair<double, std::string>> saidSince(const Pointer& character, int64_t since) const {
    std::vector<std::pair<double, std::string>> lines;
    const std::string name = terravox::Mob::getName(*character);
    for (const auto& line : town.speech()) {
      if (line.name == name && line.time >= since) {
        lines.emplace_back(static_cast<double>(line.time - since) / 1000.0, line.text);
      }
    }
    return lines;
  }
  // Expects these lines said at these times after `since`. A line shows on the fixture's speech update, every
  // 0.4 s, and the next line's wait runs from there: the first line may come up to 0.45 s late, and each wait
  // between lines as much longer than its minimum.
  void expectSaid(const Pointer& character, int64_t since,
                  const std::vector<std::pair<double, std::string>>& expected) const {
    const auto said = saidSince(character, since);
    ASSERT_EQ(said.size(), expected.size());
    for (size_t i = 0; i < said.size(); ++i) {
      SCOPED_TRACE(expected[i].second);
      EXPECT_EQ(said[i].second, expected[i].second);
      const double wait = i == 0 ? said[i].first : said[i].first - said[i - 1].first;
      const double least = i == 0 ? expected[i].first : expected[i].first - expected[i - 1].first;
      EXPECT_GE(wait, least - 0.05);
      EXPECT_LE(wait, least + 0.45);
    }
  }

  static bool playing(const Pointer& character, const std::string& action) {
    const auto running = terravox::Actor::getActionNow(character, action, {});
    return running && running->isRunningInMixer();
  }

  TownFixture& town = ownTavernTown();
  StateKelvara3D& state = *town.state;
  MarketQuarter& quarter = *state.world->marketQuarter;
};

// The rat's walk is measured from where it stands before anyone came near.
TEST_F(MarketTownsfolkTest, TheRatScurriesAboutItsPlaceWhileADeadRatLiesStill) {
  const Pointer rat = quarter.rat;
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "alive");
    if (killed) {
      state.actorDie(rat);
      town.advance(3);
    }
    const auto start = Space::localToWorldObj(*rat);
    approach(rat, 4);
    // Entering sets it down somewhere about its place at once; then it walks from there.
    const auto setDown = Space::localToWorldObj(*rat);
    double farthest = 0;
    double walked = 0;
    for (int second = 0; second < 15; ++second) {
      town.advance(1);
      const auto at = Space::localToWorldObj(*rat);
      farthest = std::max({farthest, std::abs(at.x - start.x), std::abs(at.y - start.y)});
      walked = std::max(walked, std::hypot(at.x - setDown.x, at.y - setDown.y));
    }
    if (killed) {
      EXPECT_EQ(farthest, 0);
    } else {
      EXPECT_GT(walked, 0.01);
      EXPECT_LE(farthest, 0.2 + 1e-9);
    }
    leave();
  }
}

TEST_F(MarketTownsfolkTest, TheDealerCallsAfterARandomWaitOfUpToHalfAMinute) {
  for (const double random : {0.0, 0.5}) {
    SCOPED_TRACE(random);
    scriptAll(town, random);
    const int64_t entered = approach(quarter.dealer2, 1);
    const double wait = random * 30;
    town.advance(wait + 6);
    expectSaid(quarter.dealer2, entered, {{wait, "Are you going to make a bet"}, {wait + 5, "or just stand there?"}});
    leave();
    terravox::Math::reset();
  }
}

TEST_F(MarketTownsfolkTest, TheBrewerFacesThePlayerFromFiveSecondsAndGivesOneOfThreeSpeechesAtTen) {
  const Pointer brewer = quarter.brewer;
  const auto facing = [&] {
    return std::abs(std::remainder(Space::getObjTurn(*brewer) - Space::getAngleBetweensObjs(*brewer, *state.camera),
                                   360.0)) < 1;
  };
  struct Row {
    double random;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows{
      {0.1, {"We only sell to bottleshops"}},
      {0.5,
       {"It plays on my mind", "This brewery is responsible", "for half the drunks in Marenta",
        "Maybe I should become a monk", "But I like the ladies too much"}},
      {0.9,
       {"Before the knights hospitiller", "this brewery was a fish shop", "Its funny the knights drink like fish"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.random);
    scriptAll(town, row.random);
    const auto at = Space::localToWorldObj(*brewer);
    const int64_t entered = approach(brewer, 1);
    // Turned away from the player until 5 s, then facing wherever the player stands in his box.
    Space::objTurn(*brewer, Space::getAngleBetweensObjs(*brewer, *state.camera) + 90);
    town.advance(4.5);
    EXPECT_FALSE(facing());
    town.advance(2);
    EXPECT_TRUE(facing());
    town.walkTo(at.x, at.y - 0.8);
    town.advance(1.5);
    EXPECT_TRUE(facing());
    town.advance(10 - 8.1 + 5 * static_cast<double>(row.lines.size()));
    std::vector<std::pair<double, std::string>> expected;
    for (size_t i = 0; i < row.lines.size(); ++i)
      expected.emplace_back(10 + 5.0 * static_cast<double>(i), row.lines[i]);
    expectSaid(brewer, entered, expected);

    // Out of his box he no longer turns after the player.
    leave();
    const double turn = Space::getObjTurn(*brewer);
    town.walkTo(at.x - 2.5, at.y + 2.5);
    town.advance(1.5);
    EXPECT_DOUBLE_EQ(Space::getObjTurn(*brewer), turn);
    leave();
    terravox::Math::reset();
  }
}

TEST_F(MarketTownsfolkTest, TownsfolkStartTheirChatterWhenThePlayerStepsIntoTheirBox) {
  struct Row {
    const char* who;
    Pointer character;
    double box;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows{
      {"butcher",
       quarter.butcher,
       1,
       {"Pleased to meet you & meat to please you", "My brother in a knight. His name is Sir Loin"}},
      {"rat watcher",
       quarter.ratWatcher,
       1,
       {"Did you see that, a big rat?", "Are you going to get rid of the rats?", "My word, a big rat!",
        "When are you going to get rid of the rats?"}},
      {"prisoner",
       quarter.prisoner,
       2,
       {"Can I have a rest soon? I've been doing this for hours.", "Please have mercy. When can I have a breather?",
        "Can I do some pushups soon?"}},
      {"instructor",
       quarter.guard,
       2,
       {"Lift those legs & one & two & three &", "Keep it going", "Remember no pain no gain",
        "& stretch and one & two & ..", "Nearly there, keep it up"}},
      {"praying citizen",
       quarter.prayingCitizen,
       2,
       {"An eye for an eye makes everyone blind", "Please God, save us from Vashtir",
        "Please God, rid us of spies and traitors"}},
      {"trader",
       quarter.storeman2,
       1.5,
       {"We buy & sell anything of value", "This parrot isnt dead. Its resting",
        "Ill sell this Norwegian Blue for a song", "The Norwegian Blue parrot is stunned I tell you"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.who);
    ASSERT_NE(row.character, nullptr);
    forgetLines(row.character);
    approach(row.character, row.box, false);
    EXPECT_TRUE(chatterOf(row.character).empty()) << "just outside the box";
    approach(row.character, row.box);
    EXPECT_EQ(chatterOf(row.character), row.lines);
    leave();
  }
}

TEST_F(MarketTownsfolkTest, TheOldLadyAndLeanneGreetThePlayerAndWaveHimGoodbye) {
  struct Row {
    const char* who;
    Pointer character;
    std::vector<std::string> greeting;
    std::vector<std::string> goodbye;
  };
  const std::vector<Row> rows{
      {"old lady",
       quarter.oldLady,
       {"I can't see very well.", "Is someone there?", "Try some of my pie"},
       {"Nice meeting you.", "Come back again won't you"}},
      {"Leanne",
       quarter.leanne,
       {"Hi gorgeous", "Wanna have some fun?"},
       {"Going somewhere?", "Dont you like me anymore?"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.who);
    forgetLines(row.character);
    approach(row.character, 1.5, false);
    EXPECT_TRUE(speechOf(row.character).empty()) << "just outside the box";
    int64_t since = approach(row.character, 1.5);
    town.advance(0.4);
    EXPECT_EQ(speechOf(row.character), row.greeting);
    expectSaid(row.character, since, {{0, row.greeting.front()}});
    EXPECT_FALSE(playing(row.character, "wave"));

    since = town.game.now();
    leave();
    town.advance(0.4);
    EXPECT_EQ(speechOf(row.character), row.goodbye);
    expectSaid(row.character, since, {{0, row.goodbye.front()}});
    EXPECT_TRUE(playing(row.character, "wave"));
  }
}

TEST_F(MarketTownsfolkTest, JeremyAndSarahTalkOverTheLoafUntilThePlayerLeavesAndJeremySitsBackDown) {
  const Pointer jeremy = quarter.jeremy;
  const Pointer sarah = quarter.sarah;
  const double roomX = *terravox::Room::getX(*quarter.jeremyRoom);
  const double roomY = *terravox::Room::getY(*quarter.jeremyRoom);
  // Near the home, then inside it, clear of the bed's box.
  town.walkTo(roomX - 2, roomY);
  town.advance(0.4);
  const int64_t entered = town.game.now();
  town.walkTo(396.75, 301.9);
  town.advance(8.2);
  expectSaid(jeremy, entered, {{3, "That loaf looks delicious"}, {7, "Can I try some?"}});
  expectSaid(sarah, entered, {{5, "Thanks. Just out of the oven"}});

  // Jeremy has left his seat when the player goes: he breaks off and is back in his seat at once, facing 90.
  Space::worldToLocalSurfaceObj(jeremy, 396.5, 301.92, 0);
  Space::objTurn(*jeremy, 200);
  // Out of the home, near enough to hear Sarah go on.
  town.walkTo(roomX - 2, roomY);
  town.advance(0.1);
  const auto seat = Space::localToWorldObj(*jeremy);
  EXPECT_NEAR(seat.x, roomX - 0.05, 1e-6);
  EXPECT_NEAR(seat.y, roomY - 0.5, 1e-6);
  EXPECT_NEAR(std::remainder(Space::getObjTurn(*jeremy) - 90, 360.0), 0, 1e-6);
  EXPECT_TRUE(playing(jeremy, "sittableidle"));
  town.advance(15);
  expectSaid(jeremy, entered, {{3, "That loaf looks delicious"}, {7, "Can I try some?"}});
  expectSaid(sarah, entered,
             {{5, "Thanks. Just out of the oven"},
              {9, "Lets just stare at it"},
              {13, "Ok, after we've stared at it for a while"},
              {17, ""},
              {21, "I hope they catch that spy. They say he's friends with that bandit in the north"}});
}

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
  ASSERT_FALSE(chatterOf(owner).empty());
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
    ASSERT_FALSE(speechOf(jeremy).empty());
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

// The player dies.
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
