// The coast district on the started page: what it places and registers, boarding the boat, the diggers' revenge,
// the dozing tent guard and the battery's gunner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/town/CoastWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/Room.h"
#include "terravox/System.h"

namespace kelvara3d::coast_test {
namespace {

using terravox::BaseObject;

class CoastTest : public CoastWorldTest {
 protected:
  void SetUp() override {
    // Each test starts at the default place, away from every trigger of the coast.
    town_ = &world();
  }

  TownFixture& town() { return *town_; }
  std::shared_ptr<CoastScripts> coast() { return coastOf(*town_); }
  size_t printed(const std::string& line) {
    const auto lines = town_->consoleLines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

 private:
  TownFixture* town_ = nullptr;
};

bool listedForTriggers(const Pointer& object) {
  const auto& list = BaseObject::triggerList();
  return std::find(list.begin(), list.end(), object) != list.end();
}

TEST_F(CoastTest, ThePeopleAreRegisteredInOrderAndTheHiddenShepherdIsNotAmongThem) {
  std::vector<std::string> names;
  for (const auto& npc : town().state->npcs) names.push_back(terravox::Mob::getName(*npc));
  const std::vector<std::string> expected{"drhector", "shoveler", "shoveler2", "citizeniii", "postulant3",
                                          "sheep",    "sheep",    "sheep",     "sheep",      "sheep",
                                          "sheep",    "wilddog",  "knight23",  "sheperd2"};
  EXPECT_EQ(names, expected);
  const auto fields = fieldsOf(town());
  EXPECT_FALSE(fields->shepherd->visible);
  EXPECT_EQ(std::count(town().state->npcs.begin(), town().state->npcs.end(), fields->shepherd), 0);
  EXPECT_EQ(town().state->boat2 && town().state->boat2->parent(), true);
}

TEST_F(CoastTest, TheSplashAndTheBuoySitOnTheSeaWhateverTheGround) {
  const auto coast = this->coast();
  // Placed at the sea's surface; each shot since has sunk it by at most 0.2.
  if (printed("cannon off") == 0) {
    EXPECT_EQ(coast->splash->position.y, 0);
  } else {
    EXPECT_LE(coast->splash->position.y, 0);
    EXPECT_GE(coast->splash->position.y, -0.2);
  }
  EXPECT_FALSE(coast->splash->visible);
  // The buoy is the scene's sprite group at the buoy point.
  bool buoyFound = false;
  for (const auto& child : town().state->scene->children()) {
    if (std::abs(child->position.x - 472.31) < 1e-9 && std::abs(-child->position.z - 368.0) < 1e-9) {
      buoyFound = true;
      EXPECT_EQ(child->position.y, 0);
    }
  }
  EXPECT_TRUE(buoyFound);
}

TEST_F(CoastTest, WalkingNorthIntoTheBoatPutsThePlayerAboardTwoFurtherNorth) {
  auto& state = *town().state;
  const Pointer boat = state.boat2;
  arriveAt(town(), 408.18, 327.0);
  town().walkTo(408.18, 327.5);
  ASSERT_FALSE(state.sailing);
  town().walkTo(408.18, 328.2);

  EXPECT_TRUE(state.sailing);
  EXPECT_NEAR(state.camera->position.x, 408.18, 1e-9);
  EXPECT_NEAR(-state.camera->position.z, 330.2, 1e-9);
  EXPECT_FALSE(listedForTriggers(boat));
  EXPECT_EQ(printed("boat move forward0.0"), 1u);

  state.sailing = false;
  BaseObject::reenableDistanceTrigger(boat);
  terravox::Camera::cameraoffset = 0.35;
}

// Each row kills one digger, with others already dead where the row says; the avenger attacks and speaks.
TEST_F(CoastTest, ADiggersDeathIsAvengedByTheFirstOtherDiggerStillAlive) {
  auto& state = *town().state;
  const auto coast = this->coast();
  struct Row {
    std::string victim;
    std::vector<std::string> deadBefore;
    std::string avenger;  // empty: nobody
    std::string line;
  };
  const std::vector<Row> rows{
      {"shoveler", {}, "shoveler2", "You'll pay now"},
      {"shoveler2", {}, "shoveler", "Murderer!"},
      {"shoveler2", {"shoveler"}, "citizeniii", "How dare you"},
      {"citizeniii", {"shoveler", "shoveler2"}, "", ""},
  };
  const std::map<std::string, Pointer> diggers{
      {"shoveler", coast->shoveler}, {"shoveler2", coast->shoveler2}, {"citizeniii", coast->citizeniii}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.victim + " killed");
    for (const auto& [name, digger] : diggers) {
      BaseObject::clearAll(*digger);
      digger->extra.erase("dead");
      forgetSpeech(*digger);
    }
    for (const auto& name : row.deadBefore) diggers.at(name)->extra["dead"] = true;

    state.actorDie(diggers.at(row.victim));

    for (const auto& [name, digger] : diggers) {
      SCOPED_TRACE(name);
      const bool avenges = name == row.avenger;
      EXPECT_EQ(StateKelvara3D::actorIsAttacking(*digger), avenges);
      EXPECT_EQ(firstLine(*digger), avenges ? row.line : "");
    }
  }
  for (const auto& [name, digger] : diggers) {
    BaseObject::clearAll(*digger);
    digger->extra.erase("dead");
  }
  town().advance(0.5);
}

// The guard startles at most once a minute; within five minutes of his last startle he is grumpier.
TEST_F(CoastTest, TheTentGuardStartlesAtMostOnceAMinute) {
  const auto guard = std::make_shared<CoastScripts>(town().state);
  guard->postulant3 = coast()->postulant3;
  const auto& postulant3 = *guard->postulant3;
  pauseFrames(town());
  struct Step {
    double wait;        // seconds since the step before
    std::string first;  // first line said, empty when he does not startle
  };
  const std::vector<Step> steps{
      {0, "Oh no"},
      {59.999, ""},
      {0.001, "Youve got to stop doing that."},
      {300.001, "Oh no"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    town().advance(steps[i].wait);
    forgetSpeech(*guard->postulant3);
    stopSounds(town());
    guard->onTentGuard(true);
    EXPECT_EQ(firstLine(postulant3), steps[i].first);
    EXPECT_EQ(playing(town(), "sounds/jump.mp3"), !steps[i].first.empty());
    guard->onTentGuard(false);
  }
  resumeFrames(town());
}

TEST_F(CoastTest, TheFirstStartleUsesTheFirstLinesWhateverTheClockReads) {
  for (const int64_t clock : {int64_t{0}, int64_t{1000}, int64_t{59999}}) {
    SCOPED_TRACE(clock);
    terravox::System::setMillisecondsSource([clock] { return clock; });
    const auto guard = std::make_shared<CoastScripts>(town().state);
    guard->postulant3 = coast()->postulant3;
    forgetSpeech(*guard->postulant3);
    guard->onTentGuard(true);
    EXPECT_EQ(firstLine(*guard->postulant3), "Oh no");
    EXPECT_EQ(guard->tentGuardLastStartle, clock);
    EXPECT_FALSE(guard->tentGuardSeated);
  }
  terravox::System::setMillisecondsSource([&game = town().game] { return game.now(); });
}

// One tick, timed from the tick: the sound at 0.8 s, the flash from 0.8 to 0.9 s and the splash from 1.3 to 1.7 s,
// somewhere within 2 of the buoy and just below the sea's surface. Several ticks, as the splash lands at random.
TEST_F(CoastTest, EachTickOfTheGunnerFiresTheCannonAtTheBuoy) {
  const auto coast = this->coast();
  pauseFrames(town());
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    stopSounds(town());
    coast->fireCannon();
    struct Sample {
      double at;
      bool sound;
      bool flash;
      bool splash;
    };
    double now = 0;
    for (const Sample& sample :
         {Sample{0.699, false, false, false}, Sample{0.799, false, false, false}, Sample{0.8, true, true, false},
          Sample{0.899, true, true, false}, Sample{0.9, true, false, false}, Sample{1.299, true, false, false},
          Sample{1.3, true, false, true}, Sample{1.699, true, false, true}, Sample{1.7, true, false, false}}) {
      SCOPED_TRACE(sample.at);
      town().game.advance(std::llround((sample.at - now) * 1000));
      now = sample.at;
      EXPECT_EQ(playing(town(), "sounds/cannon.mp3"), sample.sound);
      EXPECT_EQ(coast->muzzleFlash->visible, sample.flash);
      EXPECT_EQ(coast->splash->visible, sample.splash);
    }
    const auto& splash = *coast->splash;
    EXPECT_LE(std::abs(splash.position.x - 472.31), 2);
    EXPECT_LE(std::abs(-splash.position.z - 368.0), 2);
    EXPECT_LE(splash.position.y, 0);
    EXPECT_GE(splash.position.y, -0.2);
    town().advance(3.3);
  }
  resumeFrames(town());
}

TEST_F(CoastTest, TheGunnerFiresEveryFiveSecondsWhileThePlayerIsNearAndStopsWhenHeLeaves) {
  const size_t before = printed("cannon off");
  const size_t outs = printed("trigger out knight");
  arriveAt(town(), 470.51, 358.0);
  town().walkTo(470.51, 351.5);
  pauseFrames(town());
  town().advance(10.1);
  EXPECT_EQ(printed("cannon off"), before + 2);
  resumeFrames(town());
  // Out of his reach but near enough that he is not hidden yet (a hidden gunner's trigger is not tested).
  town().walkTo(470.51, 358.0);
  EXPECT_EQ(printed("trigger out knight"), outs + 1);
  pauseFrames(town());
  town().advance(10.1);
  EXPECT_EQ(printed("cannon off"), before + 2);
  resumeFrames(town());
}

}  // namespace
}  // namespace kelvara3d::coast_test
