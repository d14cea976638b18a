#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/AudioPlayer.h"

namespace platform {
class AudioDevice;
}

namespace platform::detail {

// A decoded sound in an OpenAL buffer, shared by every player of its path; deleted with its device.
struct OpenAlBuffer {
  unsigned int id = 0;
  int64_t durationMilliseconds = 0;
};

// Decodes the sound file at `file` (WAV or MP3, mono or stereo) into a new OpenAL buffer of the current context.
// Throws std::runtime_error naming `path` when libsndfile cannot read it.
std::shared_ptr<OpenAlBuffer> decodeSound(const std::string& file, const std::string& path);

// An `AudioPlayer` on one OpenAL source of an `AudioDevice` (see AudioPlayer.h for the behaviour).
class OpenAlPlayer : public AudioPlayer {
 public:
  explicit OpenAlPlayer(std::shared_ptr<AudioDevice> device);
  ~OpenAlPlayer() override;
  OpenAlPlayer(const OpenAlPlayer&) = delete;
  OpenAlPlayer& operator=(const OpenAlPlayer&) = delete;

  void setSourceAsset(const std::string& path) override;
  void setReleaseMode(ReleaseMode mode) override;
  ReleaseMode releaseMode() const override { return releaseMode_; }
  State state() const override { return state_; }
  void stop() override;
  void resume() override;
  void pause() override;
  void seek(int64_t milliseconds) override;
  void setVolume(double volume) override;
  double volume() const override { return volume_; }
  std::optional<int64_t> getDuration() override;

  // Playing but stopped by OpenAL: the end of the source was reached.
  void noteEnd();

 private:
  void applyOffset(int64_t milliseconds);

  std::shared_ptr<AudioDevice> device_;
  unsigned int source_ = 0;
  std::shared_ptr<OpenAlBuffer> buffer_;
  State state_ = State::Stopped;
  ReleaseMode releaseMode_ = ReleaseMode::Release;
  double volume_ = 1.0;
  std::optional<int64_t> pendingSeek_;
};

}  // namespace platform::detail
