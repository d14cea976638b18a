/*
 * Plays looping ambience for the default room from a periodic tick. onTrigger starts that tick
 * when the player enters, and tick picks a sound from where the player is, the time of day and the
 * state's area. Two pairs of players take turns: when the chosen path changes, the current pair
 * fades out while the other pair starts the new loop. Each tick also fires a random cannon shot
 * inside the battery area. The tick stops itself once the room is no longer current or the app is
 * not resumed.
 */
#include "kelvara3d/DefaultRoomAmbience.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Sound.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox/Timer.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;
using platform::formatDouble;

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace default_room_ambience_detail {

struct Choice {
  std::string path;
  double volume;
};

// The night span wraps over midnight: hour 23 and hour 4.9 count as night, while 5 and 21.4 do
// not.
bool isNight(double hour) {
  return hour >= 21.5 || hour < 5;
}

// All bounds are exclusive, so a point on an edge such as x = 427 is outside the battery.
bool inBattery(double x, double y) {
  return x > 427 && x < 518 && y > 288 && y < 354;
}

}  // namespace default_room_ambience_detail
using namespace default_room_ambience_detail;

DefaultRoomAmbience::DefaultRoomAmbience(std::weak_ptr<StateKelvara3D> state,
                                         std::shared_ptr<terravox::engine::Object3D> room)
    : defaultRoom(std::move(room)), state_(std::move(state)) {}

// The flag chooses the pair; tick flips it before starting a new loop, so the pair returned
// afterwards is never the one just faded.
std::array<DefaultRoomAmbience::Player, 2> DefaultRoomAmbience::getAudioPlayer() const {
  if (defaultRoomPairFlag) return {Kelvara3DPage::roomdefaultsound11, Kelvara3DPage::roomdefaultsound12};
  return {Kelvara3DPage::roomdefaultsound21, Kelvara3DPage::roomdefaultsound22};
}

// Leaving does nothing to the sounds; the next tick sees that the room is not current and stops
// them itself.
void DefaultRoomAmbience::onTrigger(bool entering) {
  if (!entering) {
    Console::print("out default");
    return;
  }
  Console::print("in default--");
  const auto room = defaultRoom.lock();
  if (!room) return;
  // Entering again replaces the running tick rather than adding a second one.
  terravox::BaseObject::clearTimers(*room);
  // An empty lastPath never equals a chosen path, so the first tick always starts a loop.
  lastPath.clear();
  std::weak_ptr<DefaultRoomAmbience> weak = weak_from_this();
  // The timer holds only a weak pointer, so it does not keep this object alive.
  tickTimer_ = terravox::Timer::periodic(tickMilliseconds, [weak] {
    if (const auto self = weak.lock()) self->tick();
  });
  terravox::BaseObject::addTimer(*room, tickTimer_);
}

// A player that is still playing fades out; one that exists but is idle is stopped, and the label
// plus its index is printed.
void DefaultRoomAmbience::fadeOrStop(const char* label) {
  const auto pair = getAudioPlayer();
  for (size_t i = 0; i < pair.size(); ++i) {
    if (terravox::Sound::isPlaying(pair[i])) {
      terravox::Sound::fadeOut(pair[i], fadeSeconds);
    } else if (pair[i]) {
      Console::print(std::string(label) + std::to_string(i));
      pair[i]->stop();
    }
  }
}

void DefaultRoomAmbience::stopTick() {
  if (tickTimer_) tickTimer_->cancel();
  tickTimer_.reset();
}

platform::Future<void> DefaultRoomAmbience::tick() {
  // The coroutine may outlive the caller's reference across its awaits.
  const auto self = shared_from_this();
  try {
    const auto state = state_.lock();
    const auto room = defaultRoom.lock();
    const bool current = state && room && terravox::You::room == room &&
                         terravox::System::appstate == platform::AppLifecycleState::resumed && state->loaded;
    if (!current) {
      fadeOrStop("default stop a");
      stopTick();
      Console::print("stop default timer");
      co_return;
    }
    const auto p = terravox::You::getWorldPos();
    Choice choice;
    if (state->underSea()) {
      choice = {"sounds/underwater.mp3", 1};
    } else if (p.z < 1) {
      choice = {"sounds/surf.mp3", loopVolume};
    } else {
      // Example: d = 20 gives volume 1 - 20/40 = 0.5, and d = 38 gives 0.05, which is raised to
      // 0.1. A shot within 5 units is skipped.
      if (inBattery(p.x, p.y) && terravox::Math::random() < cannonChance) {
        const double d = std::hypot(p.x - cannonX, p.y - cannonY);
        if (d > 5) {
          const double v = std::max(0.1, 1 - d / 40);
          Console::print("volume cannon" + formatDouble(v) + " " + formatDouble(d));
          terravox::Sound::play("sounds/cannon.mp3", v);
        }
      }
      if (isNight(terravox::Time::hour)) {
        choice = {"sounds/field.mp3", loopVolume};
      } else if (state->isAcropolis()) {
        choice = {"sounds/acropolis.mp3", loopVolume};
      } else if (state->isMarenta()) {
        choice = {"sounds/courtyard.mp3", loopVolume};
      } else {
        choice = {"sounds/field.mp3", loopVolume};
      }
    }
    // The same path leaves the running loop untouched.
    if (choice.path == lastPath) co_return;

    Console::print("defaultroom path change " + choice.path + " " + lastPath);
    fadeOrStop("default stop ");
    defaultRoomPairFlag = !defaultRoomPairFlag;
    const auto pair = getAudioPlayer();
    terravox::Sound::PlayOptions first;
    first.loop = true;
    first.sound = pair[0];
    const std::optional<double> played = co_await terravox::Sound::play(choice.path, choice.volume, first);
    // Muted: nothing plays, and the next tick tries the change again.
    if (!played) co_return;
    // A reported duration of -1 means unknown, and the fixed fallback is used instead.
    const double duration = *played == -1 ? unknownDurationSeconds : *played;
    terravox::Sound::PlayOptions second;
    second.loop = true;
    second.sound = pair[1];
    // The second copy starts half a loop in: a 30-second loop is joined at 15 seconds.
    second.seek = duration / 2;
    co_await terravox::Sound::play(choice.path, choice.volume, second);
    // Set only after both plays return, so a throw or a mute leaves lastPath unchanged and a later
    // tick tries the change again.
    lastPath = choice.path;
  } catch (const std::exception& error) {
    Console::print(std::string("default room ambience failed: ") + error.what());
  }
}

}  // namespace kelvara3d
