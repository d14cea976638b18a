// The outdoor ambience of the default room on the fake audio back end: which loop each place and hour chooses,
// the cross-fade between the two pairs, the cannon near the battery, loops of unknown length, muted sound, and a
// tick that never doubles and ends once the player is elsewhere.
#include "kelvara3d/DefaultRoomAmbience.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PageWorld.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "support/RecordingAudio.h"
#include "terravox/BaseObject.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Time.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using kelvara3d_test::PageWorld;
using terravox_test::RecordingAudio;

// The fixture registers each loop as 4000 ms long, so the second copy's half-loop offset is 2000
// ms.
const std::vector<std::string> loops = {"sounds/underwater.mp3", "sounds/surf.mp3", "sounds/field.mp3",
                                        "sounds/acropolis.mp3", "sounds/courtyard.mp3"};

class DefaultRoomAmbienceTest : public ::testing::Test {
 protected:
  // The lengths are registered with the fake back end before anything plays. `loaded` is set, the
  // room at (350, 325) becomes the current room, and the hour is noon unless a case changes it.
  // The last test shows that clearing `loaded` ends the tick.
  DefaultRoomAmbienceTest() {
    for (const auto& path : loops) audio.addSound(path, 4000);
    audio.addSound("sounds/cannon.mp3", 3000);
    Kelvara3DPage::roomdefaultsound11 = platform::AudioPlayer::create();
    Kelvara3DPage::roomdefaultsound12 = platform::AudioPlayer::create();
    Kelvara3DPage::roomdefaultsound21 = platform::AudioPlayer::create();
    Kelvara3DPage::roomdefaultsound22 = platform::AudioPlayer::create();
    page.state->loaded = true;
    room = terravox::Room::createRoom(350, 325);
    terravox::You::room = room;
    ambience = std::make_shared<DefaultRoomAmbience>(page.state, room);
    terravox::Time::hour = 12;
  }
  // The four players are static members of the page, so they are reset here; otherwise the next
  // test would find this test's players.
  ~DefaultRoomAmbienceTest() override {
    Kelvara3DPage::roomdefaultsound11.reset();
    Kelvara3DPage::roomdefaultsound12.reset();
    Kelvara3DPage::roomdefaultsound21.reset();
    Kelvara3DPage::roomdefaultsound22.reset();
  }

  // The player at world (x, y) with the eyes at `height`.
  void placeAt(double x, double y, double height) {
    // World y maps to negative z and the height to the camera's y. For example, (380, 250, 10)
    // gives the position (380, 10, −250).
    page.state->camera->position.set(x, height, -y);
    page.state->camera->updateMatrixWorld();
  }

  static RecordingAudio::Player& rec(const std::shared_ptr<platform::AudioPlayer>& player) {
    return RecordingAudio::of(player);
  }

  // Pooled players that played the cannon, with their volumes.
  std::vector<double> cannonVolumes() {
    // The sound pool keeps its players across ticks, so this counts every cannon shot since the
    // test began, not only the last tick's.
    std::vector<double> volumes;
    for (const auto& player : terravox::Sound::soundpool) {
      if (rec(player).source == "sounds/cannon.mp3" && rec(player).resumes > 0) volumes.push_back(player->volume());
    }
    return volumes;
  }

  RecordingAudio audio;
  PageWorld page;
  std::shared_ptr<terravox::engine::Object3D> room;
  std::shared_ptr<DefaultRoomAmbience> ambience;
};

TEST_F(DefaultRoomAmbienceTest, EachPlaceAndHourChoosesItsLoop) {
  struct Case {
    const char* name;
    double x, y, height, hour;
    const char* path;
    double volume;
  };
  // Under the sea the loop plays at full volume; everywhere else it plays at 0.05. On the rock the
  // hour decides the loop: 22 gives the field loop and 12 gives the acropolis loop.
  const Case cases[] = {
      {"under the sea", 300, 500, -1, 12, "sounds/underwater.mp3", 1},
      {"on the shore", 300, 500, 0.5, 12, "sounds/surf.mp3", 0.05},
      {"on the rock at night", 430, 270, 10, 22, "sounds/field.mp3", 0.05},
      {"on the rock by day", 430, 270, 10, 12, "sounds/acropolis.mp3", 0.05},
      {"in the town", 380, 250, 10, 12, "sounds/courtyard.mp3", 0.05},
      {"in the fields", 200, 500, 10, 12, "sounds/field.mp3", 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placeAt(c.x, c.y, c.height);
    terravox::Time::hour = c.hour;
    ambience->onTrigger(true);
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    const auto pair = ambience->getAudioPlayer();
    ASSERT_EQ(ambience->lastPath, c.path);
    for (const auto& player : pair) {
      EXPECT_EQ(rec(player).source, c.path);
      EXPECT_TRUE(terravox::Sound::isPlaying(player));
      EXPECT_DOUBLE_EQ(player->volume(), c.volume);
    }
    // The second copy runs half the loop behind the first.
    ASSERT_FALSE(rec(pair[1]).seeks.empty());
    EXPECT_EQ(rec(pair[1]).seeks.back(), 2000);
  }
}

TEST_F(DefaultRoomAmbienceTest, EnteringTwiceLeavesOneTick) {
  placeAt(380, 250, 10);
  ambience->onTrigger(true);
  ambience->onTrigger(true);
  // A second entry while the tick is running adds no second timer. After one tick the first player
  // has been resumed exactly once.
  EXPECT_EQ(terravox::BaseObject::getTimers(*room).size(), 1u);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  EXPECT_EQ(rec(ambience->getAudioPlayer()[0]).resumes, 1);
}

TEST_F(DefaultRoomAmbienceTest, AChangeFadesTheOldPairOverTwoSecondsAndStartsTheNewAtOnce) {
  placeAt(380, 250, 10);
  ambience->onTrigger(true);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  const auto town = ambience->getAudioPlayer();
  ASSERT_EQ(rec(town[0]).source, "sounds/courtyard.mp3");

  placeAt(430, 270, 10);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  const auto rock = ambience->getAudioPlayer();
  // The rock gets a new pair of players while the town's pair keeps playing to fade out. There is
  // one fade entry for each old player, each lasting 2 s.
  ASSERT_NE(rock[0], town[0]);
  for (const auto& player : rock) {
    EXPECT_EQ(rec(player).source, "sounds/acropolis.mp3");
    EXPECT_TRUE(terravox::Sound::isPlaying(player));
  }
  for (const auto& player : town) EXPECT_TRUE(terravox::Sound::isPlaying(player));
  ASSERT_EQ(terravox::Sound::soundlist.size(), 2u);
  for (const auto& fade : terravox::Sound::soundlist) EXPECT_DOUBLE_EQ(fade.fadetime, 2);

  page.world.advance(1000);
  terravox::Sound::update();
  // Halfway through the 2 s fade, the old volume has fallen from 0.05 to 0.025.
  EXPECT_NEAR(town[0]->volume(), 0.025, 1e-9);
  page.world.advance(1000);
  terravox::Sound::update();
  for (const auto& player : town) EXPECT_FALSE(terravox::Sound::isPlaying(player));
  for (const auto& player : rock) EXPECT_TRUE(terravox::Sound::isPlaying(player));
}

TEST_F(DefaultRoomAmbienceTest, TheCannonSoundsFaintFarFromTheGunsAndNotAtThem) {
  // 37.69 east and 51.81 south of the guns: 64 away.
  placeAt(430, 300, 10);
  // With the random source given 0.0, a shot is played. At 64 units from the guns it plays at
  // volume 0.1.
  page.world.scriptRandoms({0.0});
  ambience->onTrigger(true);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  EXPECT_EQ(cannonVolumes(), std::vector<double>{0.1});

  // The same chance, but within 5 of the guns no shot is heard.
  ambience->lastPath.clear();
  placeAt(467, 350, 10);
  page.world.scriptRandoms({0.0});
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  // The random value is the same, yet the count is still 1. The earlier shot is the only one, so
  // nothing plays within 5 units of the guns, where the loop chosen is the field.
  EXPECT_EQ(cannonVolumes().size(), 1u);
  EXPECT_EQ(ambience->lastPath, "sounds/field.mp3");
}

TEST_F(DefaultRoomAmbienceTest, ALoopOfUnknownLengthStartsItsSecondCopyAtTwoAndAHalfSeconds) {
  // When the length is unknown, the half-loop offset cannot be computed, and the second copy
  // starts at 2500 ms instead.
  audio.addSound("sounds/courtyard.mp3", std::nullopt);
  placeAt(380, 250, 10);
  ambience->onTrigger(true);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  const auto pair = ambience->getAudioPlayer();
  EXPECT_TRUE(terravox::Sound::isPlaying(pair[1]));
  ASSERT_FALSE(rec(pair[1]).seeks.empty());
  EXPECT_EQ(rec(pair[1]).seeks.back(), 2500);
}

TEST_F(DefaultRoomAmbienceTest, WhileMutedTheChangeIsTriedAgainAtTheNextTick) {
  placeAt(380, 250, 10);
  terravox::Sound::setMute(true);
  ambience->onTrigger(true);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  // While muted, `lastPath` stays empty and nothing plays, so the next tick still sees a change to
  // make.
  EXPECT_EQ(ambience->lastPath, "");
  for (const auto& player : ambience->getAudioPlayer()) EXPECT_FALSE(terravox::Sound::isPlaying(player));

  terravox::Sound::setMute(false);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  EXPECT_EQ(ambience->lastPath, "sounds/courtyard.mp3");
  for (const auto& player : ambience->getAudioPlayer()) EXPECT_TRUE(terravox::Sound::isPlaying(player));
}

TEST_F(DefaultRoomAmbienceTest, TheTickEndsItselfOnceThePlayerIsInAnotherRoomOrTheWindowIsInactive) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  // Each case leaves in a different way: another room becomes current, the window goes inactive,
  // or the world is unloaded.
  const auto other = terravox::Room::createRoom(380, 250);
  const Case cases[] = {
      {"another room", [&] { terravox::You::room = other; }},
      {"inactive", [] { terravox::System::appstate = platform::AppLifecycleState::inactive; }},
      {"closed world", [&] { page.state->loaded = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the room, app state and loaded flag are set back before each
    // case.
    terravox::You::room = room;
    terravox::System::appstate = platform::AppLifecycleState::resumed;
    page.state->loaded = true;
    placeAt(380, 250, 10);
    ambience->onTrigger(true);
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    const auto pair = ambience->getAudioPlayer();
    ASSERT_TRUE(terravox::Sound::isPlaying(pair[0]));

    c.leave();
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    // After leaving, the next tick removes its own timer from the room. Within the 2 s fade both
    // players stop.
    EXPECT_TRUE(terravox::BaseObject::getTimers(*room).empty());
    page.world.advance(2000);
    terravox::Sound::update();
    for (const auto& player : pair) EXPECT_FALSE(terravox::Sound::isPlaying(player));
  }
}

}  // namespace
}  // namespace kelvara3d
