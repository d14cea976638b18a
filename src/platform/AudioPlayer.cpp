/*
 * Keeps one process-wide back end behind the static AudioPlayer functions: `backend` and `create`
 * open the default device when none is installed, while `poll` never opens one.
 */
#include "platform/AudioPlayer.h"

#include "platform/AudioDevice.h"

namespace platform {

namespace {

std::shared_ptr<AudioBackend>& installed() {
  static std::shared_ptr<AudioBackend> backend;
  return backend;
}

}  // namespace

std::shared_ptr<AudioBackend> AudioPlayer::backend() {
  // A null back end, as `setBackend(nullptr)` leaves it, is replaced with the default device here
  // on the next use.
  if (!installed()) installed() = AudioDevice::openDefault();
  return installed();
}

std::shared_ptr<AudioPlayer> AudioPlayer::create() {
  return backend()->createPlayer();
}

void AudioPlayer::poll() {
  if (installed()) installed()->poll();
}

void AudioPlayer::setBackend(std::shared_ptr<AudioBackend> backend) {
  installed() = std::move(backend);
}

}  // namespace platform
