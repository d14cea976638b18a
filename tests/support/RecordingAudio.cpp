/*
 * The Backend makes Players that all read one Sounds table through a raw pointer, and it keeps
 * them only as weak pointers. Each Player turns calls into simple state changes and counters.
 * RecordingAudio installs the Backend on construction and clears it on destruction, and reaches
 * players through `of`, which only accepts a Player made here.
 */
#include "support/RecordingAudio.h"

#include <algorithm>
#include <stdexcept>

namespace terravox_test {

class RecordingAudio::Backend : public platform::AudioBackend {
 public:
  std::shared_ptr<platform::AudioPlayer> createPlayer() override {
    auto player = std::make_shared<Player>(&sounds);
    players.push_back(player);
    return player;
  }
  void poll() override {}

  Sounds sounds;
  std::vector<std::weak_ptr<Player>> players;
};

void RecordingAudio::Player::setSourceAsset(const std::string& path) {
  // State, position and source are reset before the checks, so a failed set leaves a stopped
  // player with no source. A path on the unreadable list fails even if it also has a duration.
  state_ = State::Stopped;
  position = 0;
  source.reset();
  if (std::find(sounds_->unreadable.begin(), sounds_->unreadable.end(), path) != sounds_->unreadable.end()) {
    throw std::runtime_error("sound " + path + " cannot be decoded");
  }
  if (!sounds_->durations.contains(path)) throw std::runtime_error("sound " + path + " is not in the asset pack");
  source = path;
}

void RecordingAudio::Player::stop() {
  // Counted even when already stopped; the source stays, so a later resume plays it again.
  ++stops;
  state_ = State::Stopped;
  position = 0;
}

void RecordingAudio::Player::resume() {
  // Without a source the call is ignored and not counted; otherwise it plays from any state,
  // completed included.
  if (!source) return;
  ++resumes;
  state_ = State::Playing;
}

void RecordingAudio::Player::pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void RecordingAudio::Player::seek(int64_t milliseconds) {
  seeks.push_back(milliseconds);
  // Not checked against the duration, and the state is unchanged.
  position = milliseconds;
}

void RecordingAudio::Player::setVolume(double volume) {
  // Clamped before recording, so 1.5 is stored and recorded as 1.0.
  volume_ = std::clamp(volume, 0.0, 1.0);
  volumes.push_back(volume_);
}

std::optional<int64_t> RecordingAudio::Player::getDuration() {
  ++durationQueries;
  if (!source) return std::nullopt;
  // A source is only accepted when its path is in durations, so at finds it; the stored value
  // itself may be empty.
  return sounds_->durations.at(*source);
}

RecordingAudio::RecordingAudio() : backend_(std::make_shared<Backend>()) {
  platform::AudioPlayer::setBackend(backend_);
}

RecordingAudio::~RecordingAudio() {
  platform::AudioPlayer::setBackend(nullptr);
}

void RecordingAudio::addSound(const std::string& path, std::optional<int64_t> durationMilliseconds) {
  backend_->sounds.durations[path] = durationMilliseconds;
}

void RecordingAudio::addUnreadable(const std::string& path) {
  backend_->sounds.unreadable.push_back(path);
}

void RecordingAudio::end(const std::shared_ptr<platform::AudioPlayer>& player) {
  // Only the state changes; position and source stay as they were.
  of(player).state_ = platform::AudioPlayer::State::Completed;
}

RecordingAudio::Player& RecordingAudio::of(const std::shared_ptr<platform::AudioPlayer>& player) {
  // A null or foreign player fails the cast and throws.
  auto* recording = dynamic_cast<Player*>(player.get());
  if (!recording) throw std::logic_error("Not a player of the recording audio back end");
  return *recording;
}

std::vector<std::shared_ptr<RecordingAudio::Player>> RecordingAudio::players() const {
  std::vector<std::shared_ptr<Player>> alive;
  for (const auto& weak : backend_->players) {
    // Expired players are skipped but stay in the weak list.
    if (auto player = weak.lock()) alive.push_back(std::move(player));
  }
  return alive;
}

}  // namespace terravox_test
