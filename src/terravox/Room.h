#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/AudioPlayer.h"
#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// Rooms: regions of the world with a looping background sound, an optional random extra sound at random gaps and
// a rule for counting as indoors. A room is a plain node (not in the scene) at its world point whose `extra` map
// holds its settings; a rectangular distance trigger tells the room when the player walks in or out. Entering
// starts the room's loop on the idle pair of the four background players (the pair's second player half a loop
// behind the first) and fades it in; leaving fades the playing pair out and re-enters the exit room, so the
// current room (`You.room`) falls back to the surrounding one. The world assembly creates the rooms, the frame loop
// calls `update`, the lifecycle and the settings call `mute`.
//
// All static; the four players live for the application's run. UI thread only, with a current event loop.
// Handlers catch and print what fails inside them; `setDistanceTrigger` throws std::invalid_argument without
// either `dist` or all four bounds.
class Room {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;
  using Player = std::shared_ptr<platform::AudioPlayer>;
  using Pair = std::array<Player, 2>;

  struct Options {
    std::optional<std::string> soundpath = std::nullopt;
    double volume = 1;
    std::optional<std::string> randomsoundpath = std::nullopt;
    double randomsoundgap = 30;  // seconds
    Pointer exitroom = nullptr;
  };

  // Either `dist` (a square around the room's point, overriding the rest) or all four bounds, in world units.
  struct Bounds {
    std::optional<double> dist = std::nullopt;
    std::optional<double> minx = std::nullopt;
    std::optional<double> maxx = std::nullopt;
    std::optional<double> miny = std::nullopt;
    std::optional<double> maxy = std::nullopt;
  };

  // Creates the four background players, once per run; every call (each world start) forgets what the mute stopped.
  static void init();
  static Pointer createRoom(double x, double y, const Options& options);
  static Pointer createRoom(double x, double y);
  // The player is inside for minx <= x < maxx and miny <= y <= maxy.
  static void setDistanceTrigger(const Pointer& room, const Bounds& bounds);
  static void setAutoIndoors(engine::Object3D& room);
  static void setIndoorsFunc(engine::Object3D& room, std::function<bool()> function);

  static std::optional<double> getX(const engine::Object3D& room);
  static std::optional<double> getY(const engine::Object3D& room);
  static std::optional<std::string> getBackgroundSoundPath(const engine::Object3D& room);
  static std::optional<double> getBackgroundVolume(const engine::Object3D& room);
  static std::string getRoomName(const engine::Object3D& room);

  // [idle pair, playing pair]: pair 1 plays when its first player does.
  static std::array<Pair, 2> getPlaying();
  // Draws the time of the room's next random sound, when it has one.
  static void getNextRandomsSound(engine::Object3D& room);
  static void clearRandomSound(engine::Object3D& room);
  // Plays the current room's random sound when its time has passed.
  static void update();
  // Stops the playing pairs (true) or restarts the pairs it stopped, half a loop apart (false). A pair that a room's
  // leave handler fades or stops, before or after the mute, is not restarted: that room is no longer the player's.
  static void mute(bool flag);
  // Starts the current room's loop as on entering it, when the room has one and no pair plays: once sound is on
  // again, the room the player stands in sounds whether or not its loop played before (a room entered while muted).
  static void playCurrent();
  static std::string roomSoundStates();
  // Forgets the players and the marks (the tests' fresh start).
  static void reset();

  static inline Player backgroundsound11;
  static inline Player backgroundsound12;
  static inline Player backgroundsound21;
  static inline Player backgroundsound22;
  static inline bool initialised = false;

 private:
  static void createPlayers();
  static platform::Future<void> entered(Pointer room);
  static void left(const Pointer& room);
  // Stops the pair's players, or fades out over 2 s those that play (`stopped` prefixes the line of a stopped one),
  // and forgets what the mute stopped.
  static void fadeOrStop(const Pair& pair, const std::string& stopped);

  static inline bool pausedPair1 = false;
  static inline bool pausedPair2 = false;
};

}  // namespace terravox
