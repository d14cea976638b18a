#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class AudioBackend;

// One playing voice of the game's sound: a source (a sound file of the asset pack, named by its path below
// "assets/"), a volume, a release mode and a playback state. The game layer's `Sound`, rooms, weather and music
// create players through `create`, which asks the current back end; the production back end is OpenAL Soft
// (`AudioDevice`), tests install a recording one.
//
// A player starts stopped, with volume 1.0 and release mode `Release`. `resume` starts or continues playback from
// the current position; `stop` halts and goes back to the start; a play that reaches the end of a non-looping
// source becomes `Completed` when the back end is polled (`poll`, once per frame on the UI thread).
//
// UI thread only. `setSourceAsset` throws std::runtime_error (or std::invalid_argument for a path that leaves the
// asset folder) naming the path when the file is missing or cannot be decoded; the player then keeps no source.
class AudioPlayer {
 public:
  enum class State { Playing, Paused, Stopped, Completed };
  enum class ReleaseMode { Loop, Release };

  virtual ~AudioPlayer() = default;

  virtual void setSourceAsset(const std::string& path) = 0;
  virtual void setReleaseMode(ReleaseMode mode) = 0;
  virtual ReleaseMode releaseMode() const = 0;
  virtual State state() const = 0;
  virtual void stop() = 0;
  virtual void resume() = 0;
  virtual void pause() = 0;
  // Moves to `milliseconds` from the start of the source; taken up by the next `resume` when not playing.
  virtual void seek(int64_t milliseconds) = 0;
  // 0 .. 1; values outside are clamped.
  virtual void setVolume(double volume) = 0;
  // The volume last set (1.0 for a new player).
  virtual double volume() const = 0;
  // Length of the current source in whole milliseconds; none without a source or when the back end cannot tell.
  virtual std::optional<int64_t> getDuration() = 0;

  // A new player of the current back end: the one installed with `setBackend`, else OpenAL Soft's default device,
  // opened on first use.
  static std::shared_ptr<AudioPlayer> create();
  // Lets the current back end notice the plays that reached their end. Nothing before the first player exists.
  static void poll();
  // Replaces the back end for players created from now on; null goes back to the default device.
  static void setBackend(std::shared_ptr<AudioBackend> backend);
  static std::shared_ptr<AudioBackend> backend();
};

// Where players come from: OpenAL Soft in the game, a recording fake in tests. UI thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::shared_ptr<AudioPlayer> createPlayer() = 0;
  // Marks the plays that have reached their end as completed.
  virtual void poll() = 0;
};

}  // namespace platform
