/*
 * Decodes a sound file through libsndfile into 16-bit samples, loads them into an OpenAL buffer
 * and records its length in milliseconds. OpenAlPlayer plays one such shared buffer on its own
 * OpenAL source. It keeps its own State next to OpenAL's source state, and a seek made while
 * Stopped or Completed is held until the next resume. Completed is set only when noteEnd is called
 * and finds a playing source stopped by OpenAL.
 */
#include "platform/detail/OpenAlPlayer.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/AudioDevice.h"

namespace platform::detail {

namespace {

// Frames read from libsndfile at a time: the decoded length grows with what the file really holds, not with the
// frame count its header claims.
constexpr sf_count_t chunkFrames = 16384;

}  // namespace

std::shared_ptr<OpenAlBuffer> decodeSound(const std::string& file, const std::string& path) {
  // libsndfile needs SF_INFO zeroed when opening for reading.
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  // With no handle yet, sf_strerror(nullptr) reports why sf_open failed.
  if (!sound) throw std::runtime_error("sound " + path + " cannot be decoded: " + sf_strerror(nullptr));
  struct Closer {
    SNDFILE* sound;
    ~Closer() { sf_close(sound); }
  } closer{sound};
  if (info.channels != 1 && info.channels != 2) {
    throw std::runtime_error("sound " + path + " has " + std::to_string(info.channels) +
                             " channels; only mono and stereo play");
  }
  if (info.samplerate <= 0) throw std::runtime_error("sound " + path + " has no sample rate");
  std::vector<short> samples;
  // Room for chunkFrames interleaved frames, so 32768 shorts for stereo.
  std::vector<short> chunk(static_cast<size_t>(chunkFrames * info.channels));
  for (;;) {
    const sf_count_t read = sf_readf_short(sound, chunk.data(), chunkFrames);
    // End of data and read errors both stop the loop; errors are told apart by sf_error below.
    if (read <= 0) break;
    // read counts frames, so a last chunk of 100 stereo frames appends 200 samples.
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + read * info.channels);
  }
  if (sf_error(sound) != SF_ERR_NO_ERROR) {
    throw std::runtime_error("sound " + path + " cannot be decoded: " + sf_strerror(sound));
  }
  if (samples.empty()) throw std::runtime_error("sound " + path + " holds no samples");

  auto buffer = std::make_shared<OpenAlBuffer>();
  // Clears any earlier error so the next check sees only alGenBuffers.
  alGetError();
  alGenBuffers(1, &buffer->id);
  if (alGetError() != AL_NO_ERROR) throw std::runtime_error("OpenAL cannot make a buffer for sound " + path);
  alBufferData(buffer->id, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(short)), info.samplerate);
  if (alGetError() != AL_NO_ERROR) {
    // OpenAlBuffer has no destructor, so the id is deleted here before the throw.
    alDeleteBuffers(1, &buffer->id);
    throw std::runtime_error("OpenAL cannot hold sound " + path);
  }
  const auto frames = static_cast<int64_t>(samples.size() / static_cast<size_t>(info.channels));
  // Multiplying before dividing keeps the milliseconds: 44100 frames at 44100 Hz give 1000, while
  // 100 frames give 2 (truncated).
  buffer->durationMilliseconds = frames * 1000 / info.samplerate;
  return buffer;
}

OpenAlPlayer::OpenAlPlayer(std::shared_ptr<AudioDevice> device) : device_(std::move(device)) {
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) throw std::runtime_error("OpenAL cannot make another source");
  // A player is heard as it is, not placed in space.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source_, AL_POSITION, 0, 0, 0);
}

OpenAlPlayer::~OpenAlPlayer() {
  // The source is stopped and its buffer detached before deletion, so the shared buffer is no
  // longer attached to it.
  device_->makeCurrent();
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
}

void OpenAlPlayer::setSourceAsset(const std::string& path) {
  device_->makeCurrent();
  alSourceStop(source_);
  // The old buffer is detached before the reference is dropped; the new sound starts Stopped with
  // no pending seek.
  alSourcei(source_, AL_BUFFER, 0);
  buffer_.reset();
  state_ = State::Stopped;
  pendingSeek_.reset();
  buffer_ = device_->buffer(path);
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_->id));
}

void OpenAlPlayer::setReleaseMode(ReleaseMode mode) {
  device_->makeCurrent();
  releaseMode_ = mode;
  // A looping source never stops by itself, so noteEnd never marks it Completed.
  alSourcei(source_, AL_LOOPING, mode == ReleaseMode::Loop ? AL_TRUE : AL_FALSE);
}

void OpenAlPlayer::stop() {
  device_->makeCurrent();
  alSourceStop(source_);
  // OpenAL replays a stopped source from its start, so the next resume begins at 0 unless seek is
  // called first.
  pendingSeek_.reset();
  state_ = State::Stopped;
}

void OpenAlPlayer::resume() {
  if (!buffer_) return;
  device_->makeCurrent();
  if (state_ == State::Playing) return;
  // Only a restart from Stopped or Completed applies the pending seek, after play, to the now
  // playing source; a seek made while paused was already applied.
  const bool continues = state_ == State::Paused;
  alSourcePlay(source_);
  if (!continues && pendingSeek_) applyOffset(*pendingSeek_);
  pendingSeek_.reset();
  state_ = State::Playing;
}

void OpenAlPlayer::pause() {
  if (state_ != State::Playing) return;
  device_->makeCurrent();
  alSourcePause(source_);
  state_ = State::Paused;
}

void OpenAlPlayer::seek(int64_t milliseconds) {
  // For example, seek(1500) after stop is kept, and the next resume plays from 1.5 s.
  if (state_ == State::Playing || state_ == State::Paused) {
    device_->makeCurrent();
    applyOffset(milliseconds);
  } else {
    pendingSeek_ = milliseconds;
  }
}

void OpenAlPlayer::applyOffset(int64_t milliseconds) {
  if (!buffer_) return;
  // OpenAL refuses an offset at or past the end; such a seek plays from the last moment instead.
  const int64_t last = std::max<int64_t>(0, buffer_->durationMilliseconds - 1);
  const int64_t clamped = std::clamp<int64_t>(milliseconds, 0, last);
  alSourcef(source_, AL_SEC_OFFSET, static_cast<ALfloat>(static_cast<double>(clamped) / 1000.0));
}

void OpenAlPlayer::setVolume(double volume) {
  device_->makeCurrent();
  // Out-of-range values are clamped (1.5 becomes 1.0), and volume() reports the clamped value.
  volume_ = std::clamp(volume, 0.0, 1.0);
  alSourcef(source_, AL_GAIN, static_cast<ALfloat>(volume_));
}

std::optional<int64_t> OpenAlPlayer::getDuration() {
  if (!buffer_) return std::nullopt;
  return buffer_->durationMilliseconds;
}

void OpenAlPlayer::noteEnd() {
  if (state_ != State::Playing) return;
  // AL_PLAYING as the default leaves the state unchanged if the query sets nothing.
  ALint alState = AL_PLAYING;
  alGetSourcei(source_, AL_SOURCE_STATE, &alState);
  if (alState == AL_STOPPED) state_ = State::Completed;
}

}  // namespace platform::detail
