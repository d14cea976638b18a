/*
 * Tests Sound's play path against a recording back end on which every play completes at once. A
 * play takes a free player from soundpool or the one passed in, sets its release mode, volume and
 * seek, and caches the path's duration. It returns a future holding the duration in seconds, -1
 * when that is unknown or the file is unreadable, or nothing when muted. fadeIn and fadeOut put
 * entries in soundlist that Sound::update steps by the game clock. Delays run on the world clock
 * or on an object's timers.
 */
#include "terravox/Sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/RecordingAudio.h"
#include "terravox/BaseObject.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {
namespace {

using platform::AudioPlayer;
using terravox_test::RecordingAudio;

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() {
    // burp lasts 1200 ms, which a play reports as 1.2 s. wind has no duration, which a play
    // reports as -1.
    audio.addSound("sounds/burp.wav", 1200);
    audio.addSound("sounds/wind.mp3", std::nullopt);
  }

  // The result of a play that completes at once, as every play on the recording back end does.
  static std::optional<double> played(const platform::Future<std::optional<double>>& future) {
    EXPECT_TRUE(future.isReady());
    return future.get();
  }

  RecordingAudio audio;
  terravox_test::GameWorld world;
};

TEST_F(SoundTest, ADurationIsAskedOnceAndCachedEvenWhenTheBackEndHasNone) {
  EXPECT_EQ(played(Sound::play("sounds/burp.wav", 0.2)), 1.2);
  // Ending the pooled player frees it for the second play. That play takes the cached duration.
  RecordingAudio::end(Sound::soundpool[0]);
  EXPECT_EQ(played(Sound::play("sounds/burp.wav", 0.2)), 1.2);
  EXPECT_EQ(played(Sound::play("sounds/wind.mp3", 0.2)), -1.0);
  EXPECT_EQ(played(Sound::play("sounds/wind.mp3", 0.2)), -1.0);

  int queries = 0;
  for (const auto& player : audio.players()) queries += player->durationQueries;
  // One query per path: the missing duration is cached as -1 too, so it is not asked for again.
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(Sound::durations.at("sounds/wind.mp3"), -1.0);
}

TEST_F(SoundTest, APlayStartsTheSourceWithItsModeVolumeAndSeek) {
  // Seek is in seconds: 0.0125 s is 12.5 ms.
  const auto result = played(Sound::play("sounds/burp.wav", 0.3, {.loop = true, .seek = 0.0125}));
  ASSERT_EQ(Sound::soundpool.size(), 1u);
  const auto& player = RecordingAudio::of(Sound::soundpool[0]);
  EXPECT_EQ(result, 1.2);
  EXPECT_EQ(player.source, "sounds/burp.wav");
  EXPECT_EQ(player.state(), AudioPlayer::State::Playing);
  EXPECT_EQ(player.releaseMode(), AudioPlayer::ReleaseMode::Loop);
  EXPECT_EQ(player.volume(), 0.3);
  // 12.5 ms rounds half away from zero.
  EXPECT_EQ(player.seeks, std::vector<int64_t>{13});
}

TEST_F(SoundTest, AMutedPlayCompletesWithNothingAndTouchesNoPlayer) {
  // Whether delayed or not, a muted play returns an empty result at once and never creates a
  // player, even after the delay has passed.
  Sound::setMute(true);
  EXPECT_EQ(played(Sound::play("sounds/burp.wav", 0.2)), std::nullopt);
  EXPECT_EQ(played(Sound::play("sounds/burp.wav", 0.2, {.delay = 1})), std::nullopt);
  world.advance(2000);
  EXPECT_TRUE(Sound::soundpool.empty());
  EXPECT_TRUE(audio.players().empty());
}

TEST_F(SoundTest, MutingStopsThePlayingPooledPlayersOnly) {
  Sound::play("sounds/burp.wav", 0.2);
  const auto own = AudioPlayer::create();
  Sound::play("sounds/burp.wav", 0.2, {.sound = own});
  // Muting stops only pooled players; the one the caller passed in keeps playing.
  Sound::setMute(true);
  EXPECT_EQ(Sound::soundpool[0]->state(), AudioPlayer::State::Stopped);
  EXPECT_EQ(own->state(), AudioPlayer::State::Playing);
}

TEST_F(SoundTest, ADelayedPlayOnAnObjectDiesWithTheObjectsTimers) {
  const auto object = std::make_shared<engine::Object3D>();
  // A delayed play returns -1 at once. Clearing the object's timers after 1 of the 1.5 s drops the
  // play for good.
  EXPECT_EQ(played(Sound::play("sounds/burp.wav", 0.2, {.delay = 1.5, .obj = object})), -1.0);
  world.advance(1000);
  BaseObject::clearTimers(*object);
  world.advance(1000);
  EXPECT_TRUE(audio.players().empty());
}

TEST_F(SoundTest, ADelayedPlayStartsAfterTheDelayRoundedToTheNearestMillisecond) {
  struct Case {
    const char* name;
    bool withObject;
  };
  for (const Case c : {Case{"object timer", true}, Case{"plain delay", false}}) {
    SCOPED_TRACE(c.name);
    Sound::reset();
    const auto object = c.withObject ? std::make_shared<engine::Object3D>() : nullptr;
    // 1.5 ms rounds to 2 ms: nothing at 1 ms, and the player starts at 2 ms with mode and volume
    // set. This holds for object timers and plain delays alike.
    Sound::play("sounds/burp.wav", 0.4, {.delay = 0.0015, .loop = true, .obj = object});
    world.advance(1);
    EXPECT_TRUE(Sound::soundpool.empty());
    world.advance(1);
    ASSERT_EQ(Sound::soundpool.size(), 1u);
    const auto& player = RecordingAudio::of(Sound::soundpool[0]);
    EXPECT_EQ(player.state(), AudioPlayer::State::Playing);
    EXPECT_EQ(player.releaseMode(), AudioPlayer::ReleaseMode::Loop);
    EXPECT_EQ(player.volume(), 0.4);
  }
}

TEST_F(SoundTest, ThePoolReusesAFreePlayerAndGrowsByOneWhenAllPlay) {
  Sound::play("sounds/burp.wav", 0.2);
  Sound::play("sounds/burp.wav", 0.2);
  // Two plays started one after the other in the same frame get a player each.
  ASSERT_EQ(Sound::soundpool.size(), 2u);
  EXPECT_NE(Sound::soundpool[0], Sound::soundpool[1]);

  // The freed second player is reused instead of the pool growing, so it has 2 resumes. With both
  // players busy, the next play adds a third.
  RecordingAudio::end(Sound::soundpool[1]);
  Sound::play("sounds/burp.wav", 0.2);
  EXPECT_EQ(Sound::soundpool.size(), 2u);
  EXPECT_EQ(RecordingAudio::of(Sound::soundpool[1]).resumes, 2);

  Sound::play("sounds/burp.wav", 0.2);
  EXPECT_EQ(Sound::soundpool.size(), 3u);
}

TEST_F(SoundTest, AKeptPlayerIsNeverHandedOutAgain) {
  // A handed-out player starts stopped. While the caller holds it, the next call returns another.
  auto kept = Sound::getAudioPlayer();
  EXPECT_EQ(kept->state(), AudioPlayer::State::Stopped);
  EXPECT_NE(Sound::getAudioPlayer(), kept);
  Sound::play("sounds/burp.wav", 0.5, {.loop = true, .sound = kept});
  Sound::fadeOut(kept, 1);
  world.advance(1000);
  Sound::update();
  // The kept player is stopped but still held, so the following play must not take it.
  EXPECT_EQ(kept->state(), AudioPlayer::State::Stopped);
  Sound::play("sounds/burp.wav", 0.2);
  for (const auto& player : Sound::soundpool) {
    if (player != kept) continue;
    EXPECT_EQ(RecordingAudio::of(player).resumes, 1) << "the kept player was given to another play";
  }
  // Let go, the player is free again.
  kept.reset();
  // Once released, the player is handed out again without the pool growing.
  const size_t size = Sound::soundpool.size();
  Sound::getAudioPlayer();
  EXPECT_EQ(Sound::soundpool.size(), size);
}

TEST_F(SoundTest, ASoundThatCannotBeReadPrintsItsPathPlaysNothingAndLeavesThePlayerFree) {
  // Both a missing file and an undecodable one return -1 and print one line naming the path. The
  // pooled player is left unresumed and no duration is cached, so the next play reuses that
  // player.
  audio.addUnreadable("sounds/broken.mp3");
  for (const std::string path : {"sounds/missing.wav", "sounds/broken.mp3"}) {
    SCOPED_TRACE(path);
    Sound::reset();
    platform::Console::Capture capture;
    EXPECT_EQ(played(Sound::play(path, 0.2)), -1.0);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(path), std::string::npos) << capture.lines()[0];
    ASSERT_EQ(Sound::soundpool.size(), 1u);
    EXPECT_EQ(RecordingAudio::of(Sound::soundpool[0]).resumes, 0);
    EXPECT_FALSE(Sound::durations.contains(path));

    EXPECT_EQ(played(Sound::play("sounds/burp.wav", 0.2)), 1.2);
    EXPECT_EQ(Sound::soundpool.size(), 1u);
    EXPECT_EQ(RecordingAudio::of(Sound::soundpool[0]).source, "sounds/burp.wav");
  }
}

TEST_F(SoundTest, AFadeOutHalvesAtItsMiddleAndStopsAtItsEndOrTheFirstFrameAfter) {
  struct Case {
    const char* name;
    int64_t lastFrame;  // ms after the start of the fade
  };
  // Frames at 1000 and 1990 ms, then one at 2000 or 2030 ms. A 2 s fade from 1.0 gives 0.5 at 1000
  // ms and still plays at 1990 ms. The first frame at or past 2000 ms stops the player and drops
  // the fade from soundlist.
  for (const Case c : {Case{"frame at the end", 2000}, Case{"frame after the end", 2030}}) {
    SCOPED_TRACE(c.name);
    Sound::reset();
    const auto player = AudioPlayer::create();
    Sound::play("sounds/burp.wav", 1.0, {.loop = true, .sound = player});
    Sound::fadeOut(player, 2);
    world.advance(1000);
    Sound::update();
    EXPECT_DOUBLE_EQ(player->volume(), 0.5);
    world.advance(990);
    Sound::update();
    EXPECT_TRUE(Sound::isPlaying(player));
    world.advance(c.lastFrame - 1990);
    Sound::update();
    EXPECT_EQ(player->state(), AudioPlayer::State::Stopped);
    EXPECT_TRUE(Sound::soundlist.empty());
  }
}

TEST_F(SoundTest, AFadeInRisesToTheVolumeThePlayerHadAndReplacesAFadeOut) {
  const auto player = AudioPlayer::create();
  Sound::play("sounds/burp.wav", 0.8, {.loop = true, .sound = player});
  Sound::fadeOut(player, 2);
  world.advance(1000);
  Sound::update();
  // Halfway through a 2 s fade, 0.8 has fallen to 0.4. fadeIn aims at that 0.4 and takes the
  // fade-out's place in soundlist.
  ASSERT_DOUBLE_EQ(player->volume(), 0.4);

  Sound::fadeIn(player, 2);
  ASSERT_EQ(Sound::soundlist.size(), 1u);
  world.advance(500);
  Sound::update();
  // 500 ms of 2 s is a quarter of 0.4. After 2100 ms the volume holds at 0.4 and the fade is gone.
  EXPECT_DOUBLE_EQ(player->volume(), 0.1);
  world.advance(1600);
  Sound::update();
  EXPECT_DOUBLE_EQ(player->volume(), 0.4);
  EXPECT_EQ(player->state(), AudioPlayer::State::Playing);
  EXPECT_TRUE(Sound::soundlist.empty());
}

TEST_F(SoundTest, APlayWithFadeInStartsRisingAtTheNextFrame) {
  // The volume is first set to 0.6. The first update drops it to 0, and 1.5 s of the 3 s fade
  // gives 0.3.
  Sound::play("sounds/burp.wav", 0.6, {.fadein = 3});
  const auto& player = RecordingAudio::of(Sound::soundpool[0]);
  EXPECT_EQ(player.volume(), 0.6);
  Sound::update();
  EXPECT_EQ(player.volume(), 0.0);
  world.advance(1500);
  Sound::update();
  EXPECT_DOUBLE_EQ(player.volume(), 0.3);
}

TEST_F(SoundTest, IsPlayingCountsALoopThatCompleted) {
  struct Case {
    const char* name;
    bool loop;
    bool ended;
    bool playing;
  };
  // A looped player counts as playing even after the back end reports it completed. Only a
  // one-shot that completed, or a null player, is not playing.
  const std::vector<Case> cases = {
      {"loop playing", true, false, true},
      {"loop completed", true, true, true},
      {"once playing", false, false, true},
      {"once completed", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto player = AudioPlayer::create();
    Sound::play("sounds/burp.wav", 1.0, {.loop = c.loop, .sound = player});
    if (c.ended) RecordingAudio::end(player);
    EXPECT_EQ(Sound::isPlaying(player), c.playing);
  }
  EXPECT_FALSE(Sound::isPlaying(nullptr));
}

}  // namespace
}  // namespace terravox
