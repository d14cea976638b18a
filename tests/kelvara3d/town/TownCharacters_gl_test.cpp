// The town centre's characters on the started world: reading the newspaper and the mail, the property office, the
// dog, the child and the prison guard.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/town/NewsroomTown.h"
#include "kelvara3d/town/PropertyOffice.h"
#include "kelvara3d/town/TownCharacters.h"
#include "support/RecordingAudio.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"
#include "terravox/You.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d::town_test {
namespace {

using terravox::BaseObject;
using terravox_test::RecordingAudio;

using NewsroomTownTest = NewsroomSharedTest;

std::vector<std::string> panelTexts(const StateKelvara3D& state) {
  std::vector<std::string> texts;
  for (const auto& entry : state.popupItems) {
    const platform::Value* text = entry.find("text");
    texts.push_back(text != nullptr && text->isString() ? text->asString() : "");
  }
  return texts;
}

// How many times sound effects started playing `path` since the count was made. The game's pool hands a player
// that played other sounds before to the next sound, so each player's starts count from its own count at the mark.
class PlaysSince {
 public:
  PlaysSince(const RecordingAudio& audio, std::string path) : audio_(audio), path_(std::move(path)) {
    for (const auto& player : audio.players()) marks_.emplace_back(player, player->resumes);
  }
  int count() const {
    int plays = 0;
    for (const auto& player : audio_.players()) {
      if (player->source != path_) continue;
      int mark = 0;
      for (const auto& [marked, resumes] : marks_) {
        if (!marked.owner_before(player) && !player.owner_before(marked)) mark = resumes;
      }
      plays += player->resumes - mark;
    }
    return plays;
  }

 private:
  const RecordingAudio& audio_;
  std::string path_;
  std::vector<std::pair<std::weak_ptr<RecordingAudio::Player>, int>> marks_;
};

// The child's play timer: the one periodic timer on it.
size_t periodicTimers(const Pointer& character) {
  size_t count = 0;
  for (const auto& timer : BaseObject::getTimers(*character)) count += timer->isPeriodic() ? 1 : 0;
  return count;
}

TEST_F(NewsroomTownTest, TheNewspaperAndTheFirstMailReadAgainAndAgainAtAThirdOfTheWidth) {
  auto& state = town.state();
  struct Row {
    const char* name;
    double standX;
    double standY;
    double x;
    double y;
    std::vector<std::string> lines;
    const char* postie;
    // Through the view's tap test, or straight to the object's touch trigger: the bag stands sunk a little into the
    // ground and its label hangs well above it, so the tap's aim at it passes beside the small bag.
    bool viaView;
  };
  const std::vector<Row> rows{
      {"newspaper", 379.3, 280.4, 378.44, 281.04, TownCharacters::newspaperLines(), nullptr, true},
      {"first mail", 366.19, 270.9, 366.19, 272.9, TownCharacters::firstMailLines(), "postie", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    town.stand(row.standX, row.standY);
    const Pointer read = town.nodeAt(row.x, row.y, true);
    ASSERT_TRUE(read);
    const Pointer postie = row.postie ? town.npc(row.postie) : nullptr;
    for (int time = 0; time < 2; ++time) {
      SCOPED_TRACE(time);
      state.popupX = -1;
      state.popupItems.clear();
      if (postie) terravox::Actor::playAction(postie, "idle2", {.stopallactions = true});
      if (row.viaView) {
        town.town.tap(read);
      } else {
        BaseObject::getTouchTrigger(*read)->trigger(
            platform::Value(std::make_shared<terravox::addons::WebPointerEvent>()));
      }
      EXPECT_EQ(panelTexts(state), row.lines);
      EXPECT_DOUBLE_EQ(state.popupX, state.width / 3);
      EXPECT_DOUBLE_EQ(state.popupY, 40);
      EXPECT_EQ(state.menuobj, read);
      if (postie) {
        EXPECT_TRUE(NewsroomTown::playing(postie, "hand"));
      }
    }
  }
  ASSERT_GE(TownCharacters::newspaperLines().size(), 2u);
  EXPECT_EQ(TownCharacters::newspaperLines()[1], "In news from the Ottaman empire Vashtar is said to be amassing ");
  state.popupX = -1;
}

TEST_F(NewsroomTownTest, ThePropertyOfficeOffersTwoPropertiesAndRefusesEveryChoice) {
  auto& state = town.state();
  const Pointer lady = town.npc("realestatelady");
  ASSERT_TRUE(lady);
  town.stand(407.0, 308.0);
  EXPECT_EQ(NewsroomTown::chatter(lady),
            (std::vector<std::string>{"Our Main St cottage is a renovators dream",
                                      "Krane Ln cottage is airy & lets you feel the elements",
                                      "Want something cosy & low maintainence? Check out our Philips St cabin"}));
  const Pointer guide = town.nodeAt(406.71, 308.19, true);
  ASSERT_TRUE(guide);
  for (const char* choice : {"Marenta Gaming House: 1000", "Tasty Restaurant: 1000"}) {
    SCOPED_TRACE(choice);
    state.popupX = -1;
    town.town.tap(guide);
    EXPECT_EQ(panelTexts(state), (std::vector<std::string>{"Real Estate For Sale", "Marenta Gaming House: 1000",
                                                           "Tasty Restaurant: 1000"}));
    ASSERT_EQ(state.menuobj, guide);
    const int64_t chosen = town.town.game.now();
    town.town.choose(choice);
    town.town.advance(0.5);
    EXPECT_TRUE(town.saidAt("realestatelady", "Sorry, purchase of property only for Marenta citizens", chosen));
  }
  state.popupX = -1;
}

TEST_F(NewsroomTownTest, TheDogUrinatesSitsOrWandersByItsDrawAndBarksNoMoreOnceDead) {
  const Pointer dog = town.npc("dog");
  ASSERT_TRUE(dog);
  const auto scripts = TownCharacters::of(town.state(), *town.state().world);
  const auto p = NewsroomTown::at(dog);
  // Walking in barks.
  const PlaysSince barks(town.town.audio, "sounds/bark.mp3");
  town.stand(365.0, 265.0);
  town.stand(p.x, p.y - 0.5);
  town.town.advance(5.1);
  EXPECT_EQ(barks.count(), 1);

  struct Row {
    double draw;
    const char* clip;
  };
  for (const Row& row : {Row{0.2, "urinate"}, Row{0.5, "sit"}, Row{0.7, nullptr}}) {
    SCOPED_TRACE(row.draw);
    scripts->dogTrigger(false);
    town.town.advance(3.5);
    dog->extra.erase(terravox::ObjectExtra::randomWalkInitPos);
    // The bark's delay, the choice, then the action's delay.
    town.town.game.scriptRandoms({0.0, row.draw, 0.0});
    scripts->dogTrigger(true);
    terravox::Math::reset();
    town.town.advance(0.2);
    if (row.clip != nullptr) {
      EXPECT_TRUE(NewsroomTown::playing(dog, row.clip));
      EXPECT_FALSE(dog->extra.contains(terravox::ObjectExtra::randomWalkInitPos));
    } else {
      EXPECT_FALSE(NewsroomTown::playing(dog, "urinate"));
      EXPECT_FALSE(NewsroomTown::playing(dog, "sit"));
      EXPECT_TRUE(dog->extra.contains(terravox::ObjectExtra::randomWalkInitPos));
    }
  }

  town.state().actorDie(dog);
  town.stand(365.0, 265.0);
  const PlaysSince deadBarks(town.town.audio, "sounds/bark.mp3");
  town.stand(p.x, p.y - 0.5);
  town.town.advance(6);
  EXPECT_EQ(deadBarks.count(), 0);
}

TEST_F(NewsroomTownTest, TheChildJumpsToALoopThatStopsOnLeavingAndLeavesALollyAtTheFirstBlow) {
  auto& state = town.state();
  const Pointer child = town.npc("child");
  ASSERT_TRUE(child);
  const auto scripts = TownCharacters::of(state, *state.world);
  town.stand(365.33, 231.6);
  ASSERT_TRUE(scripts->childPlayer());
  EXPECT_EQ(periodicTimers(child), 1u);

  // A star jump starting at once: its jump loop plays on the child's own player until the player walks off.
  town.town.game.scriptRandoms({0.1, 0.0});
  scripts->childPlay();
  terravox::Math::reset();
  town.town.advance(0.1);
  const auto player = scripts->childPlayer();
  EXPECT_EQ(RecordingAudio::of(player).source, "sounds/starjump.mp3");
  EXPECT_EQ(player->state(), platform::AudioPlayer::State::Playing);
  EXPECT_EQ(player->releaseMode(), platform::AudioPlayer::ReleaseMode::Loop);
  EXPECT_EQ(NewsroomTown::speech(child), (std::vector<std::string>{"I can do star jumps!", "I jump so high"}));
  town.town.walkTo(365.33, 229.0);
  EXPECT_NE(player->state(), platform::AudioPlayer::State::Playing);
  EXPECT_TRUE(BaseObject::getTimers(*child).empty());

  // Back in, one blow of the fist kills it; its play stops and a lolly lies in its place.
  town.stand(365.33, 231.6);
  EXPECT_EQ(periodicTimers(child), 1u);
  town.strike(child);
  EXPECT_TRUE(StateKelvara3D::actorIsDead(*child));
  ASSERT_TRUE(town.town.settle([&] { return scripts->lolly() != nullptr; }));
  EXPECT_TRUE(BaseObject::getTimers(*child).empty());
  const Pointer lolly = scripts->lolly();
  const auto at = NewsroomTown::at(lolly);
  EXPECT_NEAR(at.x, TownCharacters::lollyX, 1e-9);
  EXPECT_NEAR(at.y, TownCharacters::lollyY, 1e-9);
  EXPECT_DOUBLE_EQ(lolly->scale.x, 0.0015);
  town.town.advance(16);
  EXPECT_TRUE(BaseObject::getTimers(*child).empty());

  state.setHealth(0.1);
  BaseObject::getTouchTrigger(*lolly)->triggermenu(platform::Value());
  EXPECT_NEAR(state.health, 0.1 * 3 + 0.2, 1e-12);
}

// The player dies and is led to the cell for good: on a town of its own, built as the shared one is.
TEST(NewsroomPrisonTest, StrikingThePrisonGuardKillsThePlayerWhateverHisHealthAndCarriesTheView) {
  NewsroomTown own(NewsroomSharedTest::sharedOptions());
  auto& state = own.state();
  ASSERT_TRUE(state.guard2);
  state.setHealth(1);
  own.stand(368.47, 281.9);
  own.strike(state.guard2);
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_EQ(StateKelvara3D::weapon, "");
  EXPECT_EQ(state.weaponIcon, "");
  // The frames come every 40 ms: at 9 s the first glide has ended or is within a frame of its end.
  own.town.advance(9);
  auto p = NewsroomTown::at(state.camera);
  EXPECT_NEAR(p.x, 367.44, 0.03);
  EXPECT_NEAR(p.y, 279.55, 0.03);
  own.town.advance(5.2);
  p = NewsroomTown::at(state.camera);
  EXPECT_NEAR(p.x, 368.88, 1e-6);
  EXPECT_NEAR(p.y, 279.96, 1e-6);
  EXPECT_FALSE(StateKelvara3D::actorIsDead(*state.guard2));
  terravox::You::immobile = false;
}

}  // namespace
}  // namespace kelvara3d::town_test
