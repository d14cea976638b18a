// The residents of the upper town and the acropolis: the walkers of the main street, the joker and his flute, the
// teacher knight's lesson and the stoa's cat. One placed world serves the suite; each test keeps to its own
// characters and measures times from its own start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "UpperTownWorld.h"
#include "kelvara3d/InventoryButton.h"
#include "support/RecordingAudio.h"
#include "terravox/TouchTrigger.h"
#include "terravox/engine/animation/AnimationAction.h"

namespace kelvara3d_test {
namespace {

using terravox_test::TownFixture;

// A spot outside every box of the acropolis.
constexpr std::pair<double, double> outside{436.0, 270.0};

class AcropolisResidentsTest : public ::testing::Test {
 protected:
  static TownFixture*& made() {
    static TownFixture* town = nullptr;
    return town;
  }
  // One town for the suite, with the upper town placed on it.
  static void SetUpTestSuite() {
    TownFixture::Options options;
    for (const char* path : {"sounds/flute.mp3", "sounds/laugh.wav", "sounds/laugh2.wav", "sounds/clap.mp3",
                             "sounds/meow.mp3", "sounds/catfight.mp3"}) {
      options.sounds.emplace_back(path, 2000);
    }
    // A saved place: not a first start, so no guided tour covers the display.
    options.store.emplace_back("posx", outside.first);
    options.store.emplace_back("posy", outside.second);
    made() = &TownFixture::shared(std::move(options));
    placeUpperTown(*made());
  }
  static void TearDownTestSuite() {
    made() = nullptr;
    TownFixture::release();
  }
  static TownFixture& town() { return *made(); }

  // Each test starts as on the fresh town: the player back at his saved place outside the residents' boxes. He
  // leaves the box an earlier test left him in on a frame that does not hide far characters first (a hidden
  // character's box is not tested, and so would never see him go), then the frame phase and the randoms start
  // again.
  void SetUp() override {
    ASSERT_NE(made(), nullptr) << "the suite's town did not start";
    town().beginTest();
    town().advance(0.04);
    go(outside);
    town().advance(0.5);
    town().beginTest();
  }

  void TearDown() override {
    if (!HasFailure() || made() == nullptr) return;
    for (const std::string& line : town().consoleLines()) {
      if (!line.starts_with("found") && !line.starts_with("not found") && !line.starts_with("pos: ")) {
        std::fprintf(stderr, "  | %s\n", line.c_str());
      }
    }
  }

  static void go(std::pair<double, double> place) { town().walkTo(place.first, place.second); }
  static int64_t enter(std::pair<double, double> place, const std::string& line) {
    return kelvara3d_test::enter(town(), place, line);
  }
  static double since(int64_t start) { return static_cast<double>(town().game.now() - start) / 1000.0; }
  static void until(int64_t start, double seconds) { town().advance(seconds - since(start)); }
  static std::shared_ptr<kelvara3d::AcropolisResidents> people() { return residents(town()); }

  // The players now set to `path` (pooled players take new sources, so this is what plays or last played).
  static std::vector<std::shared_ptr<terravox_test::RecordingAudio::Player>> playersOf(const std::string& path) {
    std::vector<std::shared_ptr<terravox_test::RecordingAudio::Player>> found;
    for (const auto& player : town().audio.players()) {
      if (player->source == path) found.push_back(player);
    }
    return found;
  }
  static size_t playing(const std::string& path) {
    const auto found = playersOf(path);
    return static_cast<size_t>(std::count_if(found.begin(), found.end(), [](const auto& player) {
      return player->state() == platform::AudioPlayer::State::Playing;
    }));
  }
  static std::vector<std::string> speech(const terravox::engine::Object3D& character) {
    std::vector<std::string> lines;
    if (const platform::Value* held = character.extra.find("speech"); held && held->isList()) {
      for (const auto& line : held->asList()) lines.push_back(line.asString());
    }
    return lines;
  }
  static bool running(const Pointer& actor, const std::string& clip) {
    const auto action = terravox::Actor::getActionNow(actor, clip, {});
    return action && action->isRunningInMixer();
  }
  // Where the walker's current leg ends.
  static std::pair<double, double> legEnd(const Pointer& walker) {
    const auto end = terravox::ObjectExtra::getVector(*walker, terravox::ObjectExtra::lerpFinalPos);
    if (!end) return {NAN, NAN};
    const auto world = terravox::Space::localToWorld(end->x, end->y, end->z);
    return {world.x, world.y};
  }
};

TEST_F(AcropolisResidentsTest, TheJokerLaughsAtTheEndOfEachJokeUnlessThePlayerWalksOff) {
  const Pointer joker = people()->fluteresident;
  const std::pair<double, double> beside{439.33 + 1, 280.35};
  go(outside);
  int64_t entered = enter(beside, "flute resident in");
  EXPECT_EQ(speech(*joker).size(), 22u);
  until(entered, 95.9);
  EXPECT_EQ(playing("sounds/laugh.wav"), 0u);
  until(entered, 96.1);
  EXPECT_EQ(playing("sounds/laugh.wav"), 1u);
  until(entered, 175.9);
  EXPECT_EQ(playing("sounds/laugh2.wav"), 0u);
  until(entered, 176.1);
  EXPECT_EQ(playing("sounds/laugh2.wav"), 1u);
  go(outside);
  for (const char* laugh : {"sounds/laugh.wav", "sounds/laugh2.wav"}) {
    for (const auto& player : playersOf(laugh)) terravox_test::RecordingAudio::end(player);
  }

  entered = enter(beside, "flute resident in");
  until(entered, 50);
  go(outside);
  EXPECT_EQ(speech(*joker), std::vector<std::string>{"Great talking to you"});
  for (double at : {96.1, 176.1}) {
    until(entered, at);
    EXPECT_EQ(playing("sounds/laugh.wav") + playing("sounds/laugh2.wav"), 0u) << at;
  }
}

TEST_F(AcropolisResidentsTest, TheTeacherGesturesAtTheEndOfEachPassageEvenWhenLeftMidLesson) {
  const Pointer teacher = people()->knight22;
  const double gestures[] = {15, 30, 75, 100, 115};
  const char* clips[] = {"wave", "point", "nod", "slash", "sit"};
  go(outside);
  const int64_t entered = enter({430.8 + 0.3, 274.1}, "teacher in");
  ASSERT_EQ(speech(*teacher).size(), 23u);
  EXPECT_EQ(speech(*teacher).back(), "Phew. I'll sit down for a moment.");
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(clips[i]);
    until(entered, gestures[i] - 0.2);
    EXPECT_FALSE(running(teacher, clips[i]));
    until(entered, gestures[i] + 0.2);
    EXPECT_TRUE(running(teacher, clips[i]));
    if (i == 1) {
      until(entered, 40);
      go(outside);
      EXPECT_EQ(speech(*teacher), std::vector<std::string>{"Is my lesson boring you?"});
    }
  }
}

TEST_F(AcropolisResidentsTest, TheFlutePlaysForSevenSecondsInTheHandAndDropsBeforeThePlayer) {
  auto& state = *town().state;
  const Pointer flute = people()->flute;
  go({439.6 + 1, 280.35});
  take(town(), flute);
  ASSERT_FALSE(state.inventoryNames.empty());
  ASSERT_EQ(state.inventoryNames.back(), "flute");
  ASSERT_EQ(state.inventoryButtons.size(), state.inventoryNames.size());
  EXPECT_EQ(state.inventoryButtons.back()->iconpath, "icons/flute.png");

  const int64_t played = town().game.now();
  town().useItem("flute", "Play");
  EXPECT_EQ(terravox::Actor::getWielding(*state.me), flute);
  EXPECT_EQ(state.weaponIcon, "icons/flute.png");
  ASSERT_EQ(playing("sounds/flute.mp3"), 1u);
  EXPECT_EQ(playersOf("sounds/flute.mp3").front()->volume(), 0.2);
  until(played, 6.9);
  EXPECT_EQ(terravox::Actor::getWielding(*state.me), flute);
  until(played, 7.1);
  EXPECT_EQ(terravox::Actor::getWielding(*state.me), nullptr);

  // Under the sea it is held but silent.
  for (const auto& player : playersOf("sounds/flute.mp3")) terravox_test::RecordingAudio::end(player);
  const double height = state.camera->position.y;
  state.camera->position.y = -1;
  state.inventoryButtons.back()->choose("play");
  state.camera->position.y = height;
  EXPECT_EQ(terravox::Actor::getWielding(*state.me), flute);
  EXPECT_EQ(playing("sounds/flute.mp3"), 0u);

  town().useItem("flute", "Drop");
  EXPECT_EQ(state.weaponIcon, "icons/fist.png");
  EXPECT_TRUE(state.inventoryNames.empty());
  EXPECT_EQ(flute->parent(), state.scene.get());
  EXPECT_NEAR(terravox::Space::getDistanceBetweenObjs2D(*state.camera, *flute), 0.65, 1e-6);
}

TEST_F(AcropolisResidentsTest, KillingTheCatPleasesTheNoviceAndEndsTheMeowing) {
  auto& state = *town().state;
  const auto& p = *people();
  go({431.06 + 1.2, 273.42});
  ASSERT_EQ(terravox::You::room, p.acropolisStoaRoom);
  const int64_t killed = town().game.now();
  state.actorDie(p.cat);
  EXPECT_EQ(speech(*p.postulant2), (std::vector<std::string>{"Good job", "I never liked that cat!"}));
  until(killed, 2.9);
  EXPECT_EQ(playing("sounds/clap.mp3"), 0u);
  until(killed, 3.1);
  EXPECT_EQ(playing("sounds/clap.mp3"), 1u);
  for (const auto& player : playersOf("sounds/meow.mp3")) terravox_test::RecordingAudio::end(player);
  for (int second = 0; second < 120; ++second) {
    town().advance(1);
    ASSERT_EQ(playing("sounds/meow.mp3"), 0u) << "after " << second << " s";
  }
}

TEST_F(AcropolisResidentsTest, WalkersWalkOnlyWhileThePlayerIsNearAndResumeWhereTheyStopped) {
  const Pointer walker = people()->smithyii;
  const auto home = placeOf(*walker);
  // Six away: beyond the distance at which he is shown, within his box.
  go({home.first + 6, home.second});
  EXPECT_TRUE(printed(town(), "smithyii start moveto again"));
  town().advance(3);
  const auto started = placeOf(*walker);
  EXPECT_GT(std::hypot(started.first - home.first, started.second - home.second), 0.1);

  // Out of range he finishes his leg, then stands; back in range he goes on from the way-point he was making for.
  go({home.first + 30, home.second});
  EXPECT_FALSE(walker->visible);
  const auto index = terravox::ObjectExtra::getNumber(*walker, terravox::ObjectExtra::moveToLoopIndex);
  ASSERT_TRUE(index);
  const auto target = legEnd(walker);
  const auto leaving = placeOf(*walker);
  town().advance(std::hypot(target.first - leaving.first, target.second - leaving.second) / 0.2 + 2);
  const auto stopped = placeOf(*walker);
  EXPECT_NEAR(stopped.first, target.first, 1e-3);
  EXPECT_NEAR(stopped.second, target.second, 1e-3);
  town().advance(20);
  EXPECT_EQ(placeOf(*walker), stopped);
  go({stopped.first + 1, stopped.second});
  const auto& route = kelvara3d::AcropolisResidents::smithyRoute();
  const auto next = (static_cast<size_t>(*index) + 1) % route.size();
  EXPECT_EQ(terravox::ObjectExtra::getNumber(*walker, terravox::ObjectExtra::moveToLoopIndex),
            static_cast<double>(next));
  const auto resumed = legEnd(walker);
  EXPECT_NEAR(resumed.first, route[next].first, 1e-3);
  EXPECT_NEAR(resumed.second, route[next].second, 1e-3);

  // His last leg goes down to the harbour road, and the loop closes to its first way-point.
  go({stopped.first + 30, stopped.second});
  town().advance(200);
  walker->extra.set(terravox::ObjectExtra::moveToLoopIndex, int64_t{10});
  const auto from = placeOf(*walker);
  go({from.first + 1, from.second});
  const auto last = legEnd(walker);
  EXPECT_NEAR(last.first, 372.68, 1e-3);
  EXPECT_NEAR(last.second, 331.52, 1e-3);
  // The player keeps up with him.
  for (int step = 0; step < 400 && legEnd(walker) == last; ++step) {
    const auto at = placeOf(*walker);
    go({at.first + 1, at.second});
    town().advance(2);
  }
  const auto first = legEnd(walker);
  EXPECT_NEAR(first.first, 388.13, 1e-3);
  EXPECT_NEAR(first.second, 245.92, 1e-3);
}

}  // namespace
}  // namespace kelvara3d_test
