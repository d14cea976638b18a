/*
 * Wraps an OpenAL Soft device and context. It opens the system output or, failing that, a loopback
 * device that renders and discards its mix on each poll so that time still advances. The device
 * caches one decoded buffer per sound path and tracks its players weakly. `poll` drops players
 * that are gone and lets each live one note whether its play ended. Every OpenAL call is preceded
 * by `makeCurrent`, because the current context is shared by the whole process.
 */
#include "platform/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <stdexcept>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "platform/detail/OpenAlPlayer.h"

namespace platform {

struct AudioDevice::Handles {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

namespace {

// Longest stretch a dropped mix catches up on in one poll: after a long stall the sources simply end later.
constexpr int64_t maxDroppedMilliseconds = 1000;

}  // namespace

AudioDevice::AudioDevice(std::unique_ptr<Handles> handles, bool loopback, bool dropsMix, int frequency)
    : handles_(std::move(handles)),
      loopback_(loopback),
      dropsMix_(dropsMix),
      frequency_(frequency),
      lastMix_(std::chrono::steady_clock::now()) {}

AudioDevice::~AudioDevice() {
  // Made current first so the buffer deletions act on this device's context. The context is
  // unbound before it is destroyed.
  makeCurrent();
  for (const auto& [path, buffer] : buffers_) alDeleteBuffers(1, &buffer->id);
  buffers_.clear();
  if (alcGetCurrentContext() == handles_->context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(handles_->context);
  alcCloseDevice(handles_->device);
}

std::shared_ptr<AudioDevice> AudioDevice::openDefault() {
  auto handles = std::make_unique<Handles>();
  handles->device = alcOpenDevice(nullptr);
  if (handles->device) {
    handles->context = alcCreateContext(handles->device, nullptr);
    if (handles->context) {
      ALCint frequency = 0;
      alcGetIntegerv(handles->device, ALC_FREQUENCY, 1, &frequency);
      auto device = std::shared_ptr<AudioDevice>(new AudioDevice(std::move(handles), false, false, frequency));
      device->makeCurrent();
      return device;
    }
    // The device opened but no context did, so the device is closed before falling back.
    alcCloseDevice(handles->device);
  }
  Console::print("no audio output could be opened: the game runs without sound");
  // 44100 frames per second, with the mix dropped on each poll.
  return makeLoopback(44100, true);
}

std::shared_ptr<AudioDevice> AudioDevice::openLoopback(int frequency) {
  return makeLoopback(frequency, false);
}

std::shared_ptr<AudioDevice> AudioDevice::makeLoopback(int frequency, bool dropsMix) {
  auto handles = std::make_unique<Handles>();
  handles->device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!handles->device) throw std::runtime_error("OpenAL Soft cannot open a loopback device");
  // A zero-terminated attribute list asking for interleaved stereo float output at the requested
  // rate.
  const ALCint attributes[] = {
      ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, frequency, 0};
  // Checked before any context exists, and the device is closed before each throw on this path.
  if (!alcIsRenderFormatSupportedSOFT(handles->device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(handles->device);
    throw std::runtime_error("OpenAL Soft cannot mix stereo float samples at " + std::to_string(frequency) + " Hz");
  }
  handles->context = alcCreateContext(handles->device, attributes);
  if (!handles->context) {
    alcCloseDevice(handles->device);
    throw std::runtime_error("OpenAL Soft cannot create a context on a loopback device");
  }
  auto device = std::shared_ptr<AudioDevice>(new AudioDevice(std::move(handles), true, dropsMix, frequency));
  device->makeCurrent();
  return device;
}

void AudioDevice::makeCurrent() const {
  if (alcGetCurrentContext() != handles_->context) alcMakeContextCurrent(handles_->context);
}

std::shared_ptr<AudioPlayer> AudioDevice::createPlayer() {
  makeCurrent();
  auto player = std::make_shared<detail::OpenAlPlayer>(shared_from_this());
  players_.push_back(player);
  return player;
}

void AudioDevice::poll() {
  if (dropsMix_) {
    const auto now = std::chrono::steady_clock::now();
    // For example, 16 ms at 44100 Hz renders 16 * 44100 / 1000 = 705 frames. A 5 s stall is capped
    // at 1000 ms, which is 44100 frames.
    const int64_t elapsed = std::min<int64_t>(
        maxDroppedMilliseconds, std::chrono::duration_cast<std::chrono::milliseconds>(now - lastMix_).count());
    lastMix_ = now;
    // Zero elapsed time renders nothing.
    if (elapsed > 0) render(static_cast<size_t>(elapsed * frequency_ / 1000));
  }
  makeCurrent();
  std::erase_if(players_, [](const std::weak_ptr<detail::OpenAlPlayer>& weak) {
    const auto player = weak.lock();
    if (!player) return true;
    player->noteEnd();
    return false;
  });
}

std::vector<float> AudioDevice::render(size_t frames) {
  if (!loopback_) throw std::logic_error("Only a loopback audio device renders into memory");
  // Sized at frames * 2 floats. Zero frames returns an empty vector without touching OpenAL.
  std::vector<float> samples(frames * renderChannels);
  if (frames > 0) {
    makeCurrent();
    alcRenderSamplesSOFT(handles_->device, samples.data(), static_cast<ALCsizei>(frames));
  }
  return samples;
}

std::shared_ptr<detail::OpenAlBuffer> AudioDevice::buffer(const std::string& path) {
  // Cached per path, and only after a successful decode, so a path that failed is tried again on
  // its next use.
  if (const auto found = buffers_.find(path); found != buffers_.end()) return found->second;
  std::string file;
  try {
    file = AssetBundle::shared()->resolve("assets/" + path).string();
  } catch (const std::exception& e) {
    throw std::runtime_error("sound " + path + " is not in the asset pack: " + e.what());
  }
  // Made current before decoding so that the new buffer belongs to this device's context.
  makeCurrent();
  auto decoded = detail::decodeSound(file, path);
  buffers_.emplace(path, decoded);
  return decoded;
}

}  // namespace platform
