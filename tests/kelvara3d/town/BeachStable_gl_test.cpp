// The beach stable district on the started page: the strikable register's first entries, a new player's start among
// the guide and the hired horse, the templates kept out of the scene, the rooms, the stable's surf after a muted
// start, and a saved helmet taken at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BeachStableTests.h"
#include "terravox/BaseObject.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using beach_test::Pointer;
using beach_test::rides;
using beach_test::templateOf;
using terravox::Space;
using terravox_test::TownFixture;

// Keeps every console line that contains "failed" anywhere; an empty result means no placement
// step reported a failure.
std::vector<std::string> failures(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

// Walks the whole scene graph, nested nodes included, and compares node addresses with the object,
// so only that exact instance counts, not a copy of it.
bool inScene(const TownFixture& town, const Pointer& object) {
  bool found = false;
  town.state->scene->traverse([&](terravox::engine::Object3D& node) { found = found || &node == object.get(); });
  return found;
}

// Distance between the two world positions using only their x and y.
double distance2D(const terravox::engine::Object3D& a, const terravox::engine::Object3D& b) {
  const auto p = Space::localToWorldObj(a);
  const auto q = Space::localToWorldObj(b);
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Options for a town started with one district only.
TownFixture::Options beachOnly() {
  TownFixture::Options options;
  options.districts = 1;
  return options;
}

// Shares one beach-only town across the suite and releases it once after the last test.
class BeachStableTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  TownFixture& town = TownFixture::shared(beachOnly());
};

TEST_F(BeachStableTest, PlacesEverythingWithoutAFailedStep) {
  // Also requires the rides script and the five people and objects the district sets on the state.
  EXPECT_EQ(failures(town.consoleLines()), std::vector<std::string>{});
  ASSERT_NE(rides(town), nullptr);
  EXPECT_NE(town.state->armourer, nullptr);
  EXPECT_NE(town.state->amon, nullptr);
  EXPECT_NE(town.state->horse, nullptr);
  EXPECT_NE(town.state->horse2, nullptr);
  EXPECT_NE(town.state->corpse, nullptr);
}

TEST_F(BeachStableTest, TheRegisterBeginsWithTheGuideTheCrabsAndTheShopsPeople) {
  std::vector<std::string> names;
  for (const auto& npc : town.state->npcs) names.push_back(npc->extra["corpsename"].asString());
  const std::vector<std::string> first{"amon", "crab", "crab", "crab", "armourer", "dealer", "citizen6"};
  ASSERT_GE(names.size(), first.size());
  // Only the first seven entries are compared; the register may hold more after them.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), first);
  EXPECT_EQ(town.state->npcs.front(), town.state->amon);
  EXPECT_EQ(town.state->npcs[4], town.state->armourer);
}

// The player starts inside x [374, 386) and y [333, 345], within 1.5 of the guide and within 4 of
// the hired horse.
TEST_F(BeachStableTest, ANewPlayerStartsInTheStableBesideTheGuideAndTheHiredHorse) {
  const auto player = Space::localToWorldObj(*town.state->camera);
  EXPECT_GE(player.x, 374);
  EXPECT_LT(player.x, 386);
  EXPECT_GE(player.y, 333);
  EXPECT_LE(player.y, 345);
  EXPECT_LT(distance2D(*town.state->camera, *town.state->amon), 1.5);
  EXPECT_LT(distance2D(*town.state->camera, *town.state->horse2), 4);
  // The hired horse stands by the guide, so the saddle's hints may start.
  EXPECT_LE(Space::getDistanceBetweenObjs(*town.state->horse2, *town.state->amon), 4);
}

TEST_F(BeachStableTest, TemplatesAndTheOwnHorseStayOutOfTheScene) {
  struct Case {
    const char* key;
    bool placed;
  };
  // false marks a template kept out of the scene and true one that is placed itself. The horse
  // template is state->horse, the corpse template is state->corpse and citizen3's is the guide.
  const Case cases[] = {
      {"assets/actors/crab.glb", false},    {"assets/actors/fish.glb", false},
      {"assets/actors/dog.glb", false},     {"assets/models/corpse.glb", false},
      {"assets/actors/horse.glb", false},   {"assets/actors/armourer.glb", true},
      {"assets/actors/citizen3.glb", true}, {"assets/actors/citizen3h4.jpg", true},
      {"assets/actors/citizen6.glb", true}, {"assets/models/board.glb", true},
      {"assets/models/hauberk.glb", true},
  };
  for (const auto& [key, placed] : cases) {
    SCOPED_TRACE(key);
    const Pointer object = templateOf(town, key);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(inScene(town, object), placed);
  }
  EXPECT_EQ(templateOf(town, "assets/actors/horse.glb"), town.state->horse);
  EXPECT_EQ(templateOf(town, "assets/models/corpse.glb"), town.state->corpse);
  EXPECT_EQ(templateOf(town, "assets/actors/citizen3.glb"), town.state->amon);
  // The copies are in the scene: three crabs, four fish, the hired horse.
  const auto scripts = beach_test::scripts(town);
  ASSERT_NE(scripts, nullptr);
  EXPECT_EQ(scripts->crabs.size(), 3u);
  EXPECT_EQ(scripts->fish.size(), 4u);
  for (const auto& animal : scripts->crabs) EXPECT_TRUE(inScene(town, animal));
  for (const auto& animal : scripts->fish) EXPECT_TRUE(inScene(town, animal));
  EXPECT_TRUE(inScene(town, town.state->horse2));
}

TEST_F(BeachStableTest, TheStableRoomIsCurrentAndTheDefaultRoomStaysOff) {
  // After 1.5 s the stable is the current room with the surf as its background sound, and the
  // default room is never in the trigger list.
  town.advance(1.5);
  const auto stable = rides(town)->stableRoom;
  EXPECT_EQ(terravox::You::room, stable);
  EXPECT_EQ(terravox::Room::getBackgroundSoundPath(*stable), "sounds/surf.mp3");
  const auto& listed = terravox::BaseObject::triggerList();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), town.state->world->defaultRoom), 0);
}

// With sound off saved, a new player starts in the stable, whose surf nothing plays; Settings' Sound On starts it.
TEST(BeachStableSavedMuteTest, SoundOnInTheSettingsStartsTheStablesSurfThatTheMutedStartLeftSilent) {
  // Builds its own town rather than the shared one, with mute saved in the store, and starts it
  // explicitly.
  TownFixture::Options options = beachOnly();
  options.store = {{"mute", true}};
  options.sounds = {{"sounds/surf.mp3", 10000}};
  TownFixture town(options);
  town.start();
  town.advance(1.5);
  ASSERT_EQ(terravox::You::room, rides(town)->stableRoom);
  // Counts the four background-sound players whose recorded source is the surf and that are
  // playing; the muted start gives 0 and Sound On gives 2.
  const auto surfPlaying = [] {
    int playing = 0;
    for (const auto& player : {terravox::Room::backgroundsound11, terravox::Room::backgroundsound12,
                               terravox::Room::backgroundsound21, terravox::Room::backgroundsound22}) {
      const bool surf = terravox_test::RecordingAudio::of(player).source == "sounds/surf.mp3";
      playing += surf && terravox::Sound::isPlaying(player) ? 1 : 0;
    }
    return playing;
  };
  ASSERT_EQ(surfPlaying(), 0);

  // Two frames let the page's UI build before Settings is clicked; settle then runs frames until
  // "Sound On" shows.
  town.driver.frames(2);
  town.driver.click("Settings");
  ASSERT_TRUE(town.settle([&] {
    town.driver.frames();
    return town.driver.shows("Sound On");
  }));
  town.driver.click("Sound On");
  town.driver.click("Ok");
  // 2.5 s gives the room's background sound time to start after the mute is lifted.
  town.advance(2.5);
  EXPECT_FALSE(terravox::Sound::mute);
  EXPECT_EQ(surfPlaying(), 2);
}

TEST(BeachStableSavedHelmetTest, ASavedHelmetIsCarriedFromTheStartAndNoLongerLiesInTheShop) {
  TownFixture::Options options = beachOnly();
  // Only the helmet is saved, so the hauberk must stay in the shop.
  options.store = {{"helmet", true}};
  TownFixture town(options);
  town.start();
  const auto& names = town.state->inventoryNames;
  EXPECT_EQ(std::count(names.begin(), names.end(), "helmet"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "hauberk"), 0);
  const auto& ids = town.state->inventoryObjectIds;
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "helmet"), 1);
  EXPECT_FALSE(inScene(town, templateOf(town, "assets/models/helmet.glb")));
  EXPECT_TRUE(inScene(town, templateOf(town, "assets/models/hauberk.glb")));
  ASSERT_FALSE(town.state->inventoryValues.empty());
  // The helmet is the only item carried here, so the first value is its value of 80.
  EXPECT_EQ(town.state->inventoryValues.front(), 80);
}

}  // namespace
}  // namespace kelvara3d
