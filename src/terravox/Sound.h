#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AudioPlayer.h"
#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// The game's sound effects and the fades of every audio player. Scripts play short sounds with `play` on players
// of a pool that grows as needed and is never shrunk; rooms, weather, music and the ambience keep players of
// their own but fade them here and ask `isPlaying`. The frame loop calls `update` once per frame: it lets the
// audio back end notice finished plays and steps the linear volume fades. Durations are asked of the back end once
// per path and cached (-1 when it has none).
//
// A pooled player is handed to one caller at a time: it is free only when it is not playing and nothing outside
// the pool (a play being started, a script that keeps it between plays, a pending delayed play) holds it, so two
// plays started in the same frame never share a player and a kept player is never handed to anyone else.
//
// All static. UI thread only, with a current event loop. `play` reports a sound that cannot be played with one
// console line and completes with -1; nothing here throws for a missing or unreadable file.
class Sound {
 public:
  using Player = std::shared_ptr<platform::AudioPlayer>;

  struct PlayOptions {
    // Seconds before the play starts (to the nearest millisecond).
    std::optional<double> delay = std::nullopt;
    // Seconds of a fade-in started right after the play begins.
    std::optional<double> fadein = std::nullopt;
    bool loop = false;
    // With a delay: the node whose timers carry it, so clearing them cancels the sound.
    std::shared_ptr<engine::Object3D> obj = nullptr;
    // Seconds into the sound to start at (to the nearest millisecond).
    std::optional<double> seek = std::nullopt;
    // The player to use instead of a pooled one.
    Player sound = nullptr;
  };

  // One running fade: a fade-out has `soundfrom` and `fromvolume`, a fade-in `soundto` and `tovolume`.
  struct FadeRecord {
    Player soundfrom;
    Player soundto;
    double fadetime = 0;  // seconds
    int64_t fadestarttick = 0;
    double fromvolume = 0;
    double tovolume = 0;
  };

  // Plays `path` (below "assets/"; null keeps the player's source) at `volume` (null keeps the player's). Completes
  // with the duration in seconds, -1 when the back end has none, the sound could not be played or a delay was
  // given, and with nothing while sound effects are muted.
  static platform::Future<std::optional<double>> play(std::optional<std::string> path, std::optional<double> volume,
                                                      PlayOptions options);
  static platform::Future<std::optional<double>> play(std::optional<std::string> path, std::optional<double> volume);
  // The first free pooled player, or a new one added to the pool when none is free.
  static Player getAudioPlayer();
  // Replaces the player's fade by one rising from 0 to the volume it has now, over `seconds`.
  static void fadeIn(const Player& player, double seconds);
  // Replaces the player's fade by one falling from the volume it has now to 0 over `seconds`, then stopping it.
  static void fadeOut(const Player& player, double seconds);
  static void removeSoundList(const Player& player);
  static void update();
  // Playing, or looping and completed; false for null.
  static bool isPlaying(const Player& player);
  // Muting stops every playing pooled player.
  static void setMute(bool flag);
  // Empties the pool, the fades and the duration cache and unmutes (the tests' fresh start).
  static void reset();

  static inline std::vector<Player> soundpool;
  static inline std::vector<FadeRecord> soundlist;
  static inline std::map<std::string, double> durations;
  static inline bool mute = false;

 private:
  static std::optional<double> start(const std::optional<std::string>& path, std::optional<double> volume,
                                     const PlayOptions& options);
  static bool isFree(const Player& player);
};

}  // namespace terravox
