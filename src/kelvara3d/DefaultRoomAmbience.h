#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/AudioPlayer.h"
#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {
class Timer;
}

namespace kelvara3d {

class StateKelvara3D;

// The outdoor ambience of the default room, the room whose trigger covers the whole island. While the player is in
// it, a 500 ms tick chooses a loop from where the player is and the hour (underwater, surf, the high rock, the town
// courtyard, the fields) and cross-fades between the two pairs of the page's default players
// (`Kelvara3DPage::roomdefaultsound11` to `22`) when the choice changes; near the battery a cannon shot sounds now
// and then. The world start makes one per world and routes the room's trigger to `onTrigger`.
//
// Holds the page state and the room weakly; the tick is listed on the room (`BaseObject::addTimer`), so clearing
// the room's timers cancels it, and it ends itself once the default room is no longer current, the application is
// not resumed or the world is not loaded. UI thread only; the tick catches and prints what fails inside it.
class DefaultRoomAmbience : public std::enable_shared_from_this<DefaultRoomAmbience> {
 public:
  using Player = std::shared_ptr<platform::AudioPlayer>;

  static constexpr int64_t tickMilliseconds = 500;
  static constexpr double fadeSeconds = 2;
  static constexpr double loopVolume = 0.05;
  // Where the battery's guns stand, in world x and y.
  static constexpr double cannonX = 467.69;
  static constexpr double cannonY = 351.81;
  static constexpr double cannonChance = 1.0 / 30;
  // A loop whose length the back end cannot tell is taken as this long, for placing the second copy.
  static constexpr double unknownDurationSeconds = 5;

  DefaultRoomAmbience(std::weak_ptr<StateKelvara3D> state, std::shared_ptr<terravox::engine::Object3D> room);

  // The room's trigger: true on entering (restarts the tick), false on leaving (the tick stops itself).
  void onTrigger(bool entering);
  // One look at the player's place; starts the new loop when the choice changed.
  platform::Future<void> tick();
  // The current pair: players 11 and 12 while `defaultRoomPairFlag`, else 21 and 22.
  std::array<Player, 2> getAudioPlayer() const;

  std::weak_ptr<terravox::engine::Object3D> defaultRoom;
  bool defaultRoomPairFlag = true;
  // The loop now playing on the current pair; empty after each entry.
  std::string lastPath;

 private:
  void fadeOrStop(const char* label);
  void stopTick();

  std::weak_ptr<StateKelvara3D> state_;
  std::shared_ptr<terravox::Timer> tickTimer_;
};

}  // namespace kelvara3d
