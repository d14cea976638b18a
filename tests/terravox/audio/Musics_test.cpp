/*
 * Tests the music scheduler against a recording audio back end and a game clock that moves only
 * when told. Musics::init takes a playlist of items with chances and draws two scripted randoms:
 * the first sets how far ahead the song is due, the second makes the weighted pick. Init then
 * gives exactly one item a playtime and leaves every other at -1. Musics::update later starts the
 * due song unless either mute is set, and then schedules it again. Each test scripts its randoms
 * before init draws them.
 */
#include "terravox/Musics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/RecordingAudio.h"
#include "terravox/Sound.h"

namespace terravox {
namespace {

using platform::AudioPlayer;
using terravox_test::RecordingAudio;

class MusicsTest : public ::testing::Test {
 protected:
  MusicsTest() {
    // Durations are in milliseconds, the same unit the back end reports.
    audio.addSound("sounds/asteriarose.mp3", 200000);
    audio.addSound("sounds/asteriarose2.mp3", 180000);
  }

  // Even indices take asteriarose.mp3 and odd ones asteriarose2.mp3. Each item keeps the chance it
  // is given, including -1, which init replaces.
  static std::vector<Musics::Item> playlist(const std::vector<double>& chances) {
    std::vector<Musics::Item> items;
    for (size_t i = 0; i < chances.size(); ++i) {
      items.push_back(std::make_shared<MusicItem>(i % 2 ? "sounds/asteriarose2.mp3" : "sounds/asteriarose.mp3"));
      items.back()->chance = chances[i];
    }
    return items;
  }

  RecordingAudio audio;
  terravox_test::GameWorld world;
};

TEST_F(MusicsTest, InitSchedulesExactlyOneSongFiveToSixMinutesAhead) {
  // r1 runs from 0 to just below 1. Whatever its value, the one scheduled song lies 300 000 to 350
  // 000 ms ahead of now.
  for (const double r1 : {0.0, 0.5, 0.9999}) {
    SCOPED_TRACE(r1);
    // The first random goes to the delay and the second to the pick.
    world.scriptRandoms({r1, 0.3});
    Musics::init(playlist({0.5, 0.5}));
    int scheduled = 0;
    for (const auto& item : Musics::_musiclist) {
      if (item->playtime == -1) continue;
      ++scheduled;
      EXPECT_GE(item->playtime, world.now() + 300000);
      EXPECT_LE(item->playtime, world.now() + 350000);
    }
    EXPECT_EQ(scheduled, 1);
  }
}

TEST_F(MusicsTest, TheWeightedPickFollowsTheRunningTotal) {
  struct Case {
    double r2;
    size_t picked;
  };
  // The pick is the first item whose running total exceeds r2. With 0.5 and 0.5 the total is 0.5
  // after item 0, so r2 = 0.49 picks item 0. r2 = 0.5 is not below 0.5, so it goes on to total 1.0
  // and picks item 1.
  for (const Case c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{0.99, 1}}) {
    SCOPED_TRACE(c.r2);
    world.scriptRandoms({0.0, c.r2});
    Musics::init(playlist({0.5, 0.5}));
    EXPECT_NE(Musics::_musiclist[c.picked]->playtime, -1);
    EXPECT_EQ(Musics::_musiclist[1 - c.picked]->playtime, -1);
  }
}

TEST_F(MusicsTest, AnEqualShareReplacesAChanceOfMinusOne) {
  world.scriptRandoms({0.0, 0.0});
  // Each -1 becomes one over the item count, whatever the others hold. Four items give 0.25, even
  // though the set chances leave only 0.3.
  Musics::init(playlist({0.5, -1, 0.2, -1}));
  std::vector<double> chances;
  for (const auto& item : Musics::_musiclist) chances.push_back(item->chance);
  EXPECT_EQ(chances, (std::vector<double>{0.5, 0.25, 0.2, 0.25}));
}

TEST_F(MusicsTest, APlaylistWithNothingToPickSchedulesNothingAndSaysSo) {
  // An empty playlist and one whose chances are all zero both leave nothing to pick. Init prints
  // one line, and even 400 s later update creates no player.
  for (const auto& chances : {std::vector<double>{}, std::vector<double>{0, 0}}) {
    SCOPED_TRACE(chances.size());
    platform::Console::Capture capture;
    Musics::init(playlist(chances));
    EXPECT_EQ(capture.lines().size(), 1u);
    for (const auto& item : Musics::_musiclist) EXPECT_EQ(item->playtime, -1);
    world.advance(400000);
    Musics::update();
    EXPECT_TRUE(audio.players().empty());
  }
}

TEST_F(MusicsTest, ADueSongWaitsWhileEitherMuteIsSetAndStartsOnceAfterwards) {
  // A first random of 0 makes the song due at exactly 300 000 ms, and the second picks item 0. The
  // spare zeros serve the reschedule.
  world.scriptRandoms({0.0, 0.0, 0.0, 0.0});
  Musics::init(playlist({0.5, 0.5}));
  // One millisecond short of due, nothing starts.
  world.advance(299999);
  Musics::update();
  EXPECT_FALSE(Musics::music);

  world.advance(1);
  // Either the sound-effect mute or the music mute holds the due song back. Its playtime stays at
  // now instead of moving on.
  Sound::mute = true;
  Musics::update();
  Sound::mute = false;
  Musics::setMute(true);
  Musics::update();
  EXPECT_FALSE(Musics::music);
  EXPECT_EQ(Musics::_musiclist[0]->playtime, world.now());

  Musics::setMute(false);
  world.advance(5000);
  // Two updates after unmuting start the song once. Its playtime has moved 300 000 ms on, so the
  // second update finds nothing due.
  Musics::update();
  Musics::update();
  ASSERT_TRUE(Musics::music);
  const auto& music = RecordingAudio::of(Musics::music);
  EXPECT_EQ(music.source, "sounds/asteriarose.mp3");
  EXPECT_EQ(music.resumes, 1);
  EXPECT_EQ(Musics::_musiclist[0]->playtime, world.now() + 300000);

  // Setting the music mute stops the playing song at once.
  Musics::setMute(true);
  EXPECT_EQ(music.state(), AudioPlayer::State::Stopped);
}

TEST_F(MusicsTest, ASongThatCannotBePlayedIsReportedAndTheNextIsStillScheduled) {
  world.scriptRandoms({0.0, 0.0, 0.0, 0.0});
  // A path the back end never registered. Update reports it and still schedules the item again 300
  // 000 ms on.
  auto items = playlist({1});
  items[0] = std::make_shared<MusicItem>("sounds/missing.mp3");
  Musics::init(items);
  world.advance(300000);
  platform::Console::Capture capture;
  Musics::update();
  EXPECT_NE(capture.text().find("sounds/missing.mp3"), std::string::npos);
  EXPECT_EQ(Musics::_musiclist[0]->playtime, world.now() + 300000);
}

}  // namespace
}  // namespace terravox
