#pragma once

// A fake audio back end for the game layer's sound tests: every player it makes records its source, seeks,
// volumes, state and release mode; the test scripts which paths exist and how long each lasts (or that the back end
// gives no duration), and ends plays itself. Installed as the back end while it lives; on destruction the back end
// goes back to the default device.
//
// Holding a player counts as keeping it for the game's sound pool (see Sound.h), so tests hold players only while
// they look at them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AudioPlayer.h"

namespace terravox_test {

class RecordingAudio {
 public:
  // Sound paths the fake knows: a duration in ms, none for a sound whose length the back end cannot give; a path
  // listed as unreadable fails as a file the decoder cannot read.
  struct Sounds {
    std::map<std::string, std::optional<int64_t>> durations;
    std::vector<std::string> unreadable;
  };

  class Player : public platform::AudioPlayer {
   public:
    explicit Player(RecordingAudio::Sounds* sounds) : sounds_(sounds) {}

    void setSourceAsset(const std::string& path) override;
    void setReleaseMode(ReleaseMode mode) override { releaseMode_ = mode; }
    ReleaseMode releaseMode() const override { return releaseMode_; }
    State state() const override { return state_; }
    void stop() override;
    void resume() override;
    void pause() override;
    void seek(int64_t milliseconds) override;
    void setVolume(double volume) override;
    double volume() const override { return volume_; }
    std::optional<int64_t> getDuration() override;

    // The source set last (none when the last set failed or none was set), every seek and every volume set, in
    // order, and how many times playback started.
    std::optional<std::string> source;
    std::vector<int64_t> seeks;
    std::vector<double> volumes;
    int resumes = 0;
    int stops = 0;
    int durationQueries = 0;
    // Where the play stands: the last seek, or 0 after a stop or a new source.
    int64_t position = 0;

   private:
    friend class RecordingAudio;
    RecordingAudio::Sounds* sounds_;
    State state_ = State::Stopped;
    ReleaseMode releaseMode_ = ReleaseMode::Release;
    double volume_ = 1.0;
  };

  RecordingAudio();
  ~RecordingAudio();
  RecordingAudio(const RecordingAudio&) = delete;
  RecordingAudio& operator=(const RecordingAudio&) = delete;

  void addSound(const std::string& path, std::optional<int64_t> durationMilliseconds);
  void addUnreadable(const std::string& path);
  // Ends the play as the end of its source would: the player becomes completed.
  static void end(const std::shared_ptr<platform::AudioPlayer>& player);
  // The recording view of a player this back end made.
  static Player& of(const std::shared_ptr<platform::AudioPlayer>& player);

  // Every player made that still exists, in order. The fake holds its players weakly: the game's pool takes a
  // player that someone outside it holds as kept, so a test should not hold players longer than it needs them.
  std::vector<std::shared_ptr<Player>> players() const;

 private:
  class Backend;
  std::shared_ptr<Backend> backend_;
};

}  // namespace terravox_test
