/*
 * Tests rooms and their sound loops against a recording audio back end and a game clock that moves
 * only when told. createRoom places a room and setDistanceTrigger gives it a box, which the
 * trigger test in BaseObject::update checks against the camera to set You::room. Entering a room
 * with a sound path starts its loop on backgroundsound11 and 12, the second half a loop ahead, and
 * fades both in; Sound::update steps the fade by the clock. Leaving into an exit room fades the
 * loop out, unless the room entered shares the loop. Room::update plays the random sound, and
 * Room::mute stops pairs and restarts what it marked.
 */
#include "terravox/Room.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/RecordingAudio.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Sound.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"

namespace terravox {
namespace {

using platform::AudioPlayer;
using terravox_test::RecordingAudio;
using Pointer = std::shared_ptr<engine::Object3D>;

const char* const shop = "sounds/shop.mp3";

class RoomTest : public ::testing::Test {
 protected:
  RoomTest() {
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    Camera::init(camera, 800, 600);
    audio.addSound(shop, 4000);
    audio.addSound("sounds/tavern.mp3", 6000);
    audio.addSound("sounds/groan.mp3", 1000);
    Room::init();
  }

  // The player walks to world (x, y) and the frame's trigger test runs.
  void walkTo(double x, double y) {
    // World (x, y) becomes camera (x, 0.35, -y): the game's y runs along negative z at a fixed eye
    // height.
    camera->position.set(x, 0.35, -y);
    BaseObject::update();
  }

  // A room around (x, y) reaching `dist` each way.
  static Pointer room(double x, double y, double dist, const Room::Options& options) {
    Pointer created = Room::createRoom(x, y, options);
    Room::setDistanceTrigger(created, {.dist = dist});
    return created;
  }

  // Gives the back end's record behind a player: its source, seeks, resumes and position.
  static RecordingAudio::Player& rec(const Room::Player& player) { return RecordingAudio::of(player); }

  RecordingAudio audio;
  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
};

TEST_F(RoomTest, EnteringAShopStartsItsLoopOnPairOneHalfALoopApartAndFadesItIn) {
  struct Case {
    const char* name;
    std::optional<int64_t> duration;
    int64_t secondSeek;
  };
  // The second player seeks half the duration, so 4000 ms gives 2000. With no duration, or a zero
  // one, it seeks 2500 ms instead.
  const std::vector<Case> cases = {
      {"known duration", 4000, 2000},
      {"no duration", std::nullopt, 2500},
      {"zero duration", 0, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty sound and room state, because the case file is registered anew
    // with a different duration.
    Sound::reset();
    Room::reset();
    Room::init();
    audio.addSound("sounds/case.mp3", c.duration);
    const Pointer inside = room(100, 100, 5, {.soundpath = "sounds/case.mp3", .volume = 0.05});
    // The trigger test enters the room and starts its loop on pair one.
    walkTo(100, 100);

    EXPECT_EQ(You::room, inside);
    for (const auto& player : {Room::backgroundsound11, Room::backgroundsound12}) {
      EXPECT_EQ(rec(player).source, "sounds/case.mp3");
      EXPECT_EQ(player->state(), AudioPlayer::State::Playing);
      EXPECT_EQ(player->releaseMode(), AudioPlayer::ReleaseMode::Loop);
    }
    // Only the second player seeks; the first starts at the loop's beginning.
    EXPECT_TRUE(rec(Room::backgroundsound11).seeks.empty());
    EXPECT_EQ(rec(Room::backgroundsound12).seeks, std::vector<int64_t>{c.secondSeek});
    // Pair two is left alone by entering a room.
    EXPECT_EQ(rec(Room::backgroundsound21).resumes, 0);

    // The fade-in lasts 2 s. The first update at 0 ms drops the volume to 0, 1 s later it is half
    // of 0.05, and at 2 s it reaches 0.05. Then the fade leaves soundlist.
    for (const auto& [ms, volume] : std::vector<std::pair<int64_t, double>>{{0, 0}, {1000, 0.025}, {1000, 0.05}}) {
      world.advance(ms);
      Sound::update();
      EXPECT_DOUBLE_EQ(Room::backgroundsound11->volume(), volume);
      EXPECT_DOUBLE_EQ(Room::backgroundsound12->volume(), volume);
    }
    EXPECT_TRUE(Sound::soundlist.empty());
    // Clears the room and its trigger before the next case creates another at the same place.
    BaseObject::reset();
  }
}

TEST_F(RoomTest, EnteringWhileSoundEffectsAreMutedStartsNoLoop) {
  // With sound effects muted the room still becomes current, but no player is resumed.
  Sound::setMute(true);
  const Pointer inside = room(100, 100, 5, {.soundpath = shop, .volume = 0.05});
  walkTo(100, 100);
  EXPECT_EQ(You::room, inside);
  for (const auto& player : audio.players()) EXPECT_EQ(player->resumes, 0);
}

TEST_F(RoomTest, TheBoxHoldsMinXMinYAndMaxYButNotMaxX) {
  struct Case {
    const char* name;
    double x, y;
    bool inside;
  };
  // The box spans x 5 to 15 and y 6 to 14. x = 15 is outside while y = 14 is inside, so the check
  // is minx ≤ x < maxx and miny ≤ y ≤ maxy. The bounds are also kept in the room's extra map as
  // roomminx and the like.
  const std::vector<Case> cases = {
      {"min x", 5, 10, true},           {"max x", 15, 10, false},
      {"min y", 10, 6, true},           {"max y", 10, 14, true},
      {"below min x", 4.5, 10, false},  {"below min y", 10, 5.5, false},
      {"above max y", 10, 14.5, false}, {"just below max x", 14.5, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no objects and no current room, so only this box can be entered.
    BaseObject::reset();
    You::room = nullptr;
    const Pointer box = Room::createRoom(10, 10);
    Room::setDistanceTrigger(box, {.minx = 5, .maxx = 15, .miny = 6, .maxy = 14});
    walkTo(c.x, c.y);
    EXPECT_EQ(You::room == box, c.inside);
    EXPECT_EQ(box->extra.at("roomminx").asDouble(), 5);
    EXPECT_EQ(box->extra.at("roommaxy").asDouble(), 14);
  }
}

TEST_F(RoomTest, LeavingFadesTheLoopOutAndReentersTheExitRoom) {
  // A large room with no loop, reaching 500 each way. It is entered here and later given as the
  // shop's exit room.
  const Pointer outside = room(100, 100, 500, {});
  walkTo(0, 0);
  walkTo(100, 60);
  ASSERT_EQ(You::room, outside);
  const Pointer inside = room(100, 100, 5, {.soundpath = shop, .volume = 0.05, .exitroom = outside});
  walkTo(100, 100);
  ASSERT_EQ(You::room, inside);
  // Two seconds after entry the fade-in has finished at 0.05.
  world.advance(2000);
  Sound::update();

  platform::Console::Capture capture;
  // (100, 80) is 20 from the shop's centre, beyond its 5. The player drops into the exit room, and
  // the loop's fade-out is logged with its path.
  walkTo(100, 80);
  EXPECT_EQ(You::room, outside);
  EXPECT_NE(capture.text().find("roomsoundfadeout sounds/shop.mp3"), std::string::npos) << capture.text();
  // The fade-out also lasts 2 s: half of 0.05 after 1 s, and both players are stopped after 2 s.
  world.advance(1000);
  Sound::update();
  EXPECT_DOUBLE_EQ(Room::backgroundsound11->volume(), 0.025);
  EXPECT_DOUBLE_EQ(Room::backgroundsound12->volume(), 0.025);
  world.advance(1000);
  Sound::update();
  EXPECT_EQ(Room::backgroundsound11->state(), AudioPlayer::State::Stopped);
  EXPECT_EQ(Room::backgroundsound12->state(), AudioPlayer::State::Stopped);
}

TEST_F(RoomTest, LeavingIntoANeighbourWithTheSameLoopEnteredFirstDoesNotFade) {
  const Pointer outside = room(100, 100, 500, {});
  // The trigger test walks the list from its end, so the neighbour created second is entered before the first
  // room is left.
  const Pointer first = room(100, 100, 5, {.soundpath = shop, .volume = 0.05, .exitroom = outside});
  const Pointer neighbour = room(110, 100, 5, {.soundpath = shop, .volume = 0.05, .exitroom = outside});
  walkTo(0, 0);
  walkTo(100, 100);
  world.advance(2000);
  Sound::update();
  ASSERT_EQ(You::room, first);

  platform::Console::Capture capture;
  // The shop's box ends just below x = 105, so x = 110 lies only in the neighbour. Entering a room
  // whose path matches the loop playing logs "do nothing".
  walkTo(110, 100);
  EXPECT_EQ(You::room, neighbour);
  EXPECT_NE(capture.text().find("do nothing"), std::string::npos) << capture.text();
  // Three seconds is past any 2 s fade, yet the loop still plays at full volume.
  world.advance(3000);
  Sound::update();
  EXPECT_EQ(Room::backgroundsound11->state(), AudioPlayer::State::Playing);
  EXPECT_DOUBLE_EQ(Room::backgroundsound11->volume(), 0.05);
}

TEST_F(RoomTest, TheRandomSoundComesWithinItsGapAfterEntryAndAfterEachPlayButNeverAfterLeaving) {
  // Without an exit room the room stays the current one after the player has left it.
  const Pointer inside = room(
      100, 100, 5, {.soundpath = shop, .volume = 0.05, .randomsoundpath = "sounds/groan.mp3", .randomsoundgap = 30});
  // Counts resumes, not players, so a pooled groan player that is reused counts each play.
  const auto groans = [&] {
    int count = 0;
    for (const auto& player : audio.players()) {
      if (player->source == "sounds/groan.mp3") count += player->resumes;
    }
    return count;
  };
  // Each wait is the next random times the 30 s gap. 0.5 gives 15 000 ms after entry, and 0.1
  // gives 3 000 ms after the first groan. A groan comes 1 ms past its wait, not at it.
  world.scriptRandoms({0.5, 0.1, 0.0});
  walkTo(100, 100);
  ASSERT_EQ(You::room, inside);
  const std::vector<std::pair<int64_t, int>> steps = {{15000, 0}, {1, 1}, {3000, 1}, {1, 2}};
  for (const auto& [ms, expected] : steps) {
    world.advance(ms);
    Room::update();
    EXPECT_EQ(groans(), expected) << "after " << ms << " ms more";
  }

  // The player is outside the box although the room stays current. The third wait, 0 ms, has long
  // passed 60 s later, yet no groan comes.
  walkTo(100, 80);
  ASSERT_EQ(You::room, inside);
  world.advance(60000);
  Room::update();
  EXPECT_EQ(groans(), 2);
}

TEST_F(RoomTest, UnmutingRestartsAStoppedPairHalfALoopApart) {
  struct Case {
    const char* name;
    std::optional<int64_t> duration;
    bool secondPlays;
  };
  for (const Case c : {Case{"known duration", 4000, true}, Case{"no duration", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    Room::reset();
    Room::init();
    audio.addSound("sounds/case.mp3", c.duration);
    // Pair two is started directly, the second player 2.5 s in, as a room loop would be.
    Sound::play("sounds/case.mp3", 0.05, {.loop = true, .sound = Room::backgroundsound21});
    Sound::play("sounds/case.mp3", 0.05, {.loop = true, .seek = 2.5, .sound = Room::backgroundsound22});

    // Muting stops both players and marks them to restart. Unmuting starts 21 at 0 and 22 at half
    // the duration: 4000 ms gives 2000. With no duration, 22 stays stopped.
    Room::mute(true);
    EXPECT_EQ(Room::backgroundsound21->state(), AudioPlayer::State::Stopped);
    EXPECT_EQ(Room::backgroundsound22->state(), AudioPlayer::State::Stopped);
    Room::mute(false);
    EXPECT_EQ(Room::backgroundsound21->state(), AudioPlayer::State::Playing);
    EXPECT_EQ(rec(Room::backgroundsound21).position, 0);
    EXPECT_EQ(Room::backgroundsound22->state() == AudioPlayer::State::Playing, c.secondPlays);
    if (c.secondPlays) {
      EXPECT_EQ(rec(Room::backgroundsound22).position, 2000);
    }
    EXPECT_EQ(rec(Room::backgroundsound11).resumes, 0);
    // A second unmute has nothing marked to restart.
    Room::mute(false);
    // Two resumes: the first play and the one restart. The second unmute adds none.
    EXPECT_EQ(rec(Room::backgroundsound21).resumes, 2);
  }
}

// Sound off and on again as the settings do it, around what the player does meanwhile: only the loop of the room
// the player is still in may come back.
TEST_F(RoomTest, UnmutingBringsBackOnlyTheLoopOfARoomThePlayerIsStillIn) {
  enum class Step { mute, walkOut, walkToNeighbour, fadeEnds, worldStarts };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool loopComesBack;
  };
  // Only if the player is still in the shop, or has moved to its neighbour with the same loop,
  // does pair one come back. Walking out, a fade-out that ends during the mute, or Room::init for
  // a new world each leave nothing to restart.
  const std::vector<Case> cases = {
      {"stayed in the shop", {Step::mute}, true},
      {"walked into a neighbour with the same loop", {Step::mute, Step::walkToNeighbour}, true},
      {"walked out of the shop", {Step::mute, Step::walkOut}, false},
      {"muted while leaving, the fade-out then ended", {Step::walkOut, Step::mute, Step::fadeEnds}, false},
      {"a new world started", {Step::mute, Step::worldStarts}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sound::reset();
    Room::reset();
    BaseObject::reset();
    You::room = nullptr;
    Room::init();
    const Pointer outside = room(100, 100, 500, {});
    const Pointer inside = room(100, 100, 5, {.soundpath = shop, .volume = 0.05, .exitroom = outside});
    room(110, 100, 5, {.soundpath = shop, .volume = 0.05, .exitroom = outside});
    walkTo(0, 0);
    walkTo(100, 100);
    ASSERT_EQ(You::room, inside);
    world.advance(2000);
    Sound::update();

    for (const Step step : c.steps) {
      switch (step) {
        case Step::mute:
          // Mutes as the settings do: sound effects first, then the rooms.
          Sound::setMute(true);
          Room::mute(true);
          break;
        case Step::walkOut:
          walkTo(100, 80);
          break;
        case Step::walkToNeighbour:
          walkTo(110, 100);
          break;
        case Step::fadeEnds:
          world.advance(2000);
          Sound::update();
          break;
        case Step::worldStarts:
          Room::init();
          break;
      }
    }
    // In every case all four players are silent before the unmute.
    for (const auto& player :
         {Room::backgroundsound11, Room::backgroundsound12, Room::backgroundsound21, Room::backgroundsound22}) {
      EXPECT_FALSE(Sound::isPlaying(player));
    }
    Sound::setMute(false);
    Room::mute(false);
    // Waits 2 s, past any fade, before checking which loop plays.
    world.advance(2000);
    Sound::update();
    EXPECT_EQ(Sound::isPlaying(Room::backgroundsound11), c.loopComesBack);
    EXPECT_EQ(Sound::isPlaying(Room::backgroundsound12), c.loopComesBack);
    EXPECT_FALSE(Sound::isPlaying(Room::backgroundsound21));
    EXPECT_FALSE(Sound::isPlaying(Room::backgroundsound22));
  }
}

TEST_F(RoomTest, RoomSoundStatesNamesEachPlayersStateAndMode) {
  Room::reset();
  // Before init there are no players, and the text says so.
  EXPECT_EQ(Room::roomSoundStates(), "not initialised");
  Room::init();
  Sound::play(shop, 1.0, {.loop = true, .sound = Room::backgroundsound12});
  // One state/mode pair per player, in the order 11, 12, 21, 22. Only 12 plays, and in loop mode;
  // the others are stopped in release mode.
  EXPECT_EQ(Room::roomSoundStates(), "stopped/release playing/loop stopped/release stopped/release");
}

}  // namespace
}  // namespace terravox
