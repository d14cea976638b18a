#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioPlayer.h"

namespace platform {

namespace detail {
class OpenAlPlayer;
struct OpenAlBuffer;
}  // namespace detail

// The game's sound output on OpenAL Soft: one device and its context, and the back end that gives each
// `AudioPlayer` its own OpenAL source. Sound files are decoded once per path with libsndfile (WAV and MP3) into a
// buffer that every player of that path shares.
//
// `openDefault` opens the system's default output. When no output opens (a machine without sound hardware),
// it prints one line and opens a loopback device instead, whose mix is rendered and dropped as time passes on
// `poll`: the game then runs silent and its plays still reach their end. Tests open a loopback device
// (`openLoopback`) and render its mix into memory with `render`, faster than real time.
//
// Players keep their device alive; the buffers go with the device. OpenAL's current context is process-wide, so
// the device makes its own context current before it works. UI thread only. Opening throws std::runtime_error
// when not even a loopback device can be made.
class AudioDevice : public AudioBackend, public std::enable_shared_from_this<AudioDevice> {
 public:
  // Channels of `render`: interleaved left, right.
  static constexpr int renderChannels = 2;

  static std::shared_ptr<AudioDevice> openDefault();
  // A device that mixes only when asked to, at `frequency` frames per second.
  static std::shared_ptr<AudioDevice> openLoopback(int frequency);

  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  std::shared_ptr<AudioPlayer> createPlayer() override;
  // Notes the plays that have ended; a loopback device opened in place of the default output first mixes (and
  // drops) the time passed since the last poll.
  void poll() override;

  bool isLoopback() const { return loopback_; }
  int frequency() const { return frequency_; }
  // The next `frames` frames of the mix as float samples in -1 .. 1, `renderChannels` per frame. Loopback
  // devices only (std::logic_error otherwise).
  std::vector<float> render(size_t frames);

 private:
  friend class detail::OpenAlPlayer;

  struct Handles;
  AudioDevice(std::unique_ptr<Handles> handles, bool loopback, bool dropsMix, int frequency);
  static std::shared_ptr<AudioDevice> makeLoopback(int frequency, bool dropsMix);

  void makeCurrent() const;
  // The decoded buffer of an asset path, decoded on first use; throws naming the path when it cannot be read.
  std::shared_ptr<detail::OpenAlBuffer> buffer(const std::string& path);

  std::unique_ptr<Handles> handles_;
  bool loopback_;
  bool dropsMix_;
  int frequency_;
  std::chrono::steady_clock::time_point lastMix_;
  std::map<std::string, std::shared_ptr<detail::OpenAlBuffer>> buffers_;
  std::vector<std::weak_ptr<detail::OpenAlPlayer>> players_;
};

}  // namespace platform
