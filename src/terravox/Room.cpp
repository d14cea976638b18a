/*
 * Runs rooms: nodes whose `extra` map stores a point, an optional looping background sound with
 * its volume, an optional random sound with its gap and an exit room. `setDistanceTrigger` turns
 * walking in and out into `entered` and `left`. Entering makes the room current, draws its next
 * random-sound time and starts its loop on the idle player pair, the second player half a loop
 * behind. Leaving fades the playing pair unless the new current room has the same sound, then
 * re-enters the exit room. `mute` stops playing pairs and marks them in
 * `pausedPair1`/`pausedPair2` for a later restart.
 */
#include "terravox/Room.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/BaseObject.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/You.h"

namespace terravox {

using platform::AudioPlayer;
using platform::Console;

namespace {

const char* stateText(AudioPlayer::State state) {
  switch (state) {
    case AudioPlayer::State::Playing:
      return "playing";
    case AudioPlayer::State::Paused:
      return "paused";
    case AudioPlayer::State::Stopped:
      return "stopped";
    case AudioPlayer::State::Completed:
      return "completed";
  }
  // Reached only for a value outside the four named states, which then reads as an empty word.
  return "";
}

const char* flagText(bool flag) {
  return flag ? "true" : "false";
}

// Whether a fade-out is taking the player down.
bool fadingOut(const Room::Player& player) {
  // Only a fade-out record has `soundfrom` set, so a match means the player is fading to silence
  // and `Sound::update` will stop it.
  for (const Sound::FadeRecord& record : Sound::soundlist) {
    if (record.soundfrom == player) return true;
  }
  return false;
}

void loopAll() {
  for (const Room::Player& player :
       {Room::backgroundsound11, Room::backgroundsound12, Room::backgroundsound21, Room::backgroundsound22}) {
    // The pair fading out gets the loop mode as well; `Sound::isPlaying` then also counts any of
    // the four that has completed as playing.
    player->setReleaseMode(AudioPlayer::ReleaseMode::Loop);
  }
}

}  // namespace

void Room::init() {
  // A new world begins in no room: nothing the mute stopped in the previous one may come back.
  pausedPair1 = false;
  pausedPair2 = false;
  // Creation is guarded by `initialised`, so a second world start keeps the same four players.
  createPlayers();
}

void Room::createPlayers() {
  if (initialised) return;
  backgroundsound11 = AudioPlayer::create();
  backgroundsound12 = AudioPlayer::create();
  backgroundsound21 = AudioPlayer::create();
  backgroundsound22 = AudioPlayer::create();
  initialised = true;
}

Room::Pointer Room::createRoom(double x, double y) {
  return createRoom(x, y, Options{});
}

// The node sits at (x, y) with height 0 on the surface; the random sound and its gap are stored
// only when a background sound is given, so `getNextRandomsSound` finds no gap for a silent room.
Room::Pointer Room::createRoom(double x, double y, const Options& options) {
  auto room = std::make_shared<engine::Object3D>();
  ObjectExtra::setNumber(*room, ObjectExtra::roomX, x);
  ObjectExtra::setNumber(*room, ObjectExtra::roomY, y);
  Space::worldToLocalSurfaceObj(room, x, y, 0);
  if (options.exitroom) ObjectExtra::setNode(*room, ObjectExtra::exitRoom, options.exitroom);
  if (options.soundpath) {
    room->extra[ObjectExtra::backgroundSound] = *options.soundpath;
    ObjectExtra::setNumber(*room, ObjectExtra::backgroundVolume, options.volume);
    if (options.randomsoundpath) {
      room->extra[ObjectExtra::backgroundRandomSound] = *options.randomsoundpath;
      ObjectExtra::setNumber(*room, ObjectExtra::backgroundRandomSoundGap, options.randomsoundgap);
    }
  }
  return room;
}

void Room::setDistanceTrigger(const Pointer& room, const Bounds& bounds) {
  // A room without a stored point counts as standing at (0, 0).
  const double x = getX(*room).value_or(0);
  const double y = getY(*room).value_or(0);
  double minx, maxx, miny, maxy;
  // `dist` wins over the four bounds; example: a room at (10, 20) with dist 5 spans x 5..15 and y
  // 15..25.
  if (bounds.dist) {
    minx = x - *bounds.dist;
    maxx = x + *bounds.dist;
    miny = y - *bounds.dist;
    maxy = y + *bounds.dist;
  } else if (bounds.minx && bounds.maxx && bounds.miny && bounds.maxy) {
    minx = *bounds.minx;
    maxx = *bounds.maxx;
    miny = *bounds.miny;
    maxy = *bounds.maxy;
  } else {
    throw std::invalid_argument("A room's trigger needs dist or all of minx, maxx, miny and maxy");
  }
  ObjectExtra::setNumber(*room, ObjectExtra::roomMinX, minx);
  ObjectExtra::setNumber(*room, ObjectExtra::roomMaxX, maxx);
  ObjectExtra::setNumber(*room, ObjectExtra::roomMinY, miny);
  ObjectExtra::setNumber(*room, ObjectExtra::roomMaxY, maxy);
  // The trigger takes distances from the room's point: a room at (10, 20) with bounds x 0..30, y
  // 15..40 gets north 20, east 20, south 5 and west 10.
  BaseObject::setDistanceTrigger(room, {.ndist = platform::Value(maxy - y),
                                        .edist = platform::Value(maxx - x),
                                        .sdist = platform::Value(y - miny),
                                        .wdist = platform::Value(x - minx)});
  // The room holds its trigger and the trigger its listener, so the listener holds the room weakly.
  std::weak_ptr<engine::Object3D> weak = room;
  BaseObject::getDistanceTrigger(*room)->addEventListener("trigger", [weak](engine::Event& event) {
    const Pointer self = weak.lock();
    if (!self) return;
    try {
      // Any action other than a true boolean counts as leaving.
      if (event.action.isBool() && event.action.asBool()) {
        // The future is dropped; `entered` catches its own failures, so the catch below serves
        // `left`.
        entered(self);
      } else {
        left(self);
      }
    } catch (const std::exception& e) {
      Console::print(std::string("room trigger failed: ") + e.what());
    }
  });
}

void Room::setAutoIndoors(engine::Object3D& room) {
  ObjectExtra::setBool(room, ObjectExtra::autoIndoors, true);
}

void Room::setIndoorsFunc(engine::Object3D& room, std::function<bool()> function) {
  ObjectExtra::setIndoorsFunc(room, std::move(function));
}

std::optional<double> Room::getX(const engine::Object3D& room) {
  return ObjectExtra::getNumber(room, ObjectExtra::roomX);
}

std::optional<double> Room::getY(const engine::Object3D& room) {
  return ObjectExtra::getNumber(room, ObjectExtra::roomY);
}

std::optional<std::string> Room::getBackgroundSoundPath(const engine::Object3D& room) {
  return ObjectExtra::getString(room, ObjectExtra::backgroundSound);
}

std::optional<double> Room::getBackgroundVolume(const engine::Object3D& room) {
  return ObjectExtra::getNumber(room, ObjectExtra::backgroundVolume);
}

std::string Room::getRoomName(const engine::Object3D& room) {
  return ObjectExtra::getString(room, ObjectExtra::roomName).value_or("");
}

// Only player 11 decides: when it counts as playing, pair 1 comes second as the playing pair;
// otherwise pair 2 is named playing, even when neither pair plays.
std::array<Room::Pair, 2> Room::getPlaying() {
  const Pair pair1{backgroundsound11, backgroundsound12};
  const Pair pair2{backgroundsound21, backgroundsound22};
  if (Sound::isPlaying(backgroundsound11)) return {pair2, pair1};
  return {pair1, pair2};
}

void Room::getNextRandomsSound(engine::Object3D& room) {
  const auto gap = ObjectExtra::getNumber(room, ObjectExtra::backgroundRandomSoundGap);
  if (!gap) return;
  // Example: gap 30 and a draw of 0.5 put the next random sound 15000 ms from now.
  const double next = static_cast<double>(System::currentMilliseconds()) + Math::random() * *gap * 1000;
  ObjectExtra::setNumber(room, ObjectExtra::backgroundSoundGapNext, next);
}

void Room::clearRandomSound(engine::Object3D& room) {
  ObjectExtra::remove(room, ObjectExtra::backgroundRandomSoundGap);
  ObjectExtra::remove(room, ObjectExtra::backgroundSoundGapNext);
}

void Room::fadeOrStop(const Pair& pair, const std::string& stopped) {
  // A playing player fades over 2 s and `Sound::update` stops it at the end; any other is stopped
  // at once, with a console line ending in its index 0 or 1.
  for (size_t i = 0; i < pair.size(); ++i) {
    if (Sound::isPlaying(pair[i])) {
      Sound::fadeOut(pair[i], 2);
    } else {
      Console::print(stopped + std::to_string(i));
      pair[i]->stop();
    }
  }
  // While muted every pair stands stopped, so the pair that held the loop is whichever the mute marked, not the one
  // `getPlaying` names; the loop is leaving with the room, so no mark may bring it back.
  pausedPair1 = false;
  pausedPair2 = false;
}

void Room::update() {
  const Pointer room = You::room;
  if (!room) return;
  const auto next = ObjectExtra::getNumber(*room, ObjectExtra::backgroundSoundGapNext);
  // -1 is the mark `left` sets, so a left room plays no random sound; otherwise the sound plays on
  // the first frame past the drawn time.
  if (!next || *next == -1 || static_cast<double>(System::currentMilliseconds()) <= *next) return;
  Console::print("play groan");
  Sound::play(ObjectExtra::getString(*room, ObjectExtra::backgroundRandomSound), 1.0);
  // Drawing again after each play spaces the random sounds by fresh random gaps.
  getNextRandomsSound(*room);
}

platform::Future<void> Room::entered(Pointer room) {
  try {
    // Makes sure the four players exist even when no `init` came first.
    createPlayers();
    Console::print("entered room");
    You::room = room;
    getNextRandomsSound(*room);

    const auto path = getBackgroundSoundPath(*room);
    if (!path) {
      Console::print("entered a room with no sound");
      // A silent room still silences the pair named playing, so the previous loop does not run on
      // into it.
      const Pair playing = getPlaying()[1];
      fadeOrStop(playing, "with no sound stop ");
      co_return;
    }
    loopAll();
    // The pair not named playing takes the new loop, so the old one can fade out on the other pair
    // meanwhile.
    const Pair idle = getPlaying()[0];
    Console::print("roomsoundplay " + *path);
    const double volume = getBackgroundVolume(*room).value_or(1);
    // Named options: temporaries inside a co_await expression are not safe with every compiler.
    Sound::PlayOptions first;
    first.loop = true;
    first.sound = idle[0];
    const std::optional<double> played = co_await Sound::play(path, volume, first);
    // `Sound::play` gives no value while sound effects are muted; the room then stays silent here.
    if (!played) co_return;
    double duration = *played;
    // A duration of -1 (none known) or 0 becomes 5 s, so the second player starts 2.5 s into the
    // loop.
    if (duration <= 0) duration = 5;
    Console::print("duration" + platform::formatDouble(duration));
    Sound::PlayOptions second;
    second.loop = true;
    second.seek = duration / 2;
    second.sound = idle[1];
    co_await Sound::play(path, volume, second);
    // Both players rise from 0 to the volume the plays just set, over 2 s.
    Sound::fadeIn(idle[0], 2);
    Sound::fadeIn(idle[1], 2);
  } catch (const std::exception& e) {
    Console::print(std::string("room entry failed: ") + e.what());
  }
}

void Room::left(const Pointer& room) {
  createPlayers();
  // -1 keeps `update` from playing this room's random sound once the player is out.
  ObjectExtra::setNumber(*room, ObjectExtra::backgroundSoundGapNext, -1);
  const auto path = getBackgroundSoundPath(*room);
  const Pointer current = You::room;
  // The loop is kept when the player already stands in another room with the same path; two rooms
  // without a sound also compare equal. Leaving the current room itself never keeps it.
  const bool keep = current && current != room && getBackgroundSoundPath(*current) == path;
  if (keep) {
    Console::print("do nothing");
    return;
  }
  Console::print("roomsoundfadeout " + path.value_or("null"));
  fadeOrStop(getPlaying()[1], "roomsoundfadeout stop ");
  const Pointer exit = ObjectExtra::getNode(*room, ObjectExtra::exitRoom);
  if (!exit) return;
  const auto trigger = BaseObject::getDistanceTrigger(*exit);
  if (!trigger) return;
  // Marking the exit room's trigger inside and firing it true runs its listener as if the player
  // walked in, so with a trigger from `setDistanceTrigger` the exit room becomes current and
  // starts its loop.
  trigger->inside = true;
  BaseObject::reenableDistanceTrigger(exit);
  trigger->trigger(true);
}

void Room::mute(bool flag) {
  if (!initialised) return;
  Console::print(std::string("mute room") + flagText(flag) + " " + roomSoundStates());
  if (flag) {
    // A pair on its way out (a room was left and its loop fades) is stopped but not marked: it is no room's loop
    // any more and must not come back.
    const auto stop = [](const char* line, bool& mark, const Player& first, const Player& second) {
      if (first->state() != AudioPlayer::State::Playing) return;
      Console::print(line + std::string("true ") + roomSoundStates());
      if (!fadingOut(first)) mark = true;
      first->stop();
      second->stop();
    };
    stop("mute room11 ", pausedPair1, backgroundsound11, backgroundsound12);
    stop("mute room21 ", pausedPair2, backgroundsound21, backgroundsound22);
    return;
  }
  // Restarts only marked pairs, and clears the mark whether or not the second player had a
  // duration.
  const auto restart = [](bool& mark, const Player& first, const Player& second) {
    if (!mark) return;
    first->resume();
    if (const auto duration = second->getDuration()) {
      // Example: a duration of 9001 ms puts the second player at 4501 ms; without a duration it
      // stays stopped.
      second->seek(static_cast<int64_t>(std::llround(static_cast<double>(*duration) / 2)));
      second->resume();
    }
    mark = false;
  };
  restart(pausedPair1, backgroundsound11, backgroundsound12);
  restart(pausedPair2, backgroundsound21, backgroundsound22);
}

void Room::playCurrent() {
  const Pointer room = You::room;
  if (!initialised || !room || !getBackgroundSoundPath(*room)) return;
  // A room left for none (it names no exit room) stays current, but the player no longer stands in it.
  const auto trigger = BaseObject::getDistanceTrigger(*room);
  if (!trigger || !trigger->inside) return;
  // Either pair playing means a loop is already on, so nothing is started twice.
  if (Sound::isPlaying(backgroundsound11) || Sound::isPlaying(backgroundsound21)) return;
  // The returned future is dropped; `entered` prints its own failures.
  entered(room);
}

std::string Room::roomSoundStates() {
  if (!initialised) return "not initialised";
  std::string text;
  // Gives four space-separated words in the order 11, 12, 21, 22, such as "playing/loop".
  for (const Player& player : {backgroundsound11, backgroundsound12, backgroundsound21, backgroundsound22}) {
    if (!text.empty()) text += ' ';
    text += stateText(player->state());
    text += player->releaseMode() == AudioPlayer::ReleaseMode::Loop ? "/loop" : "/release";
  }
  return text;
}

void Room::reset() {
  backgroundsound11.reset();
  backgroundsound12.reset();
  backgroundsound21.reset();
  backgroundsound22.reset();
  // With `initialised` cleared, the next `init` or entry creates four new players.
  initialised = false;
  pausedPair1 = false;
  pausedPair2 = false;
}

}  // namespace terravox
