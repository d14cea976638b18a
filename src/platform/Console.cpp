/*
 * Routes each printed line either to standard output or into the newest live Capture. Captures
 * form a chain through `previous_`, and one global mutex serialises printing with adding and
 * removing captures, so a print never sees a half-linked chain.
 */
#include "platform/Console.h"

#include <cstdio>

namespace platform {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

Console::Capture*& activeCapture() {
  static Console::Capture* capture = nullptr;
  return capture;
}

}  // namespace

void Console::print(const std::string& line) {
  std::lock_guard lock(sinkMutex());
  if (Capture* capture = activeCapture()) {
    // The capture's own mutex also guards `lines`, `text` and `clear`, which do not take the
    // global one.
    std::lock_guard captureLock(capture->mutex_);
    capture->lines_.push_back(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed after every line so output appears at once even when stdout is buffered.
  std::fflush(stdout);
}

Console::Capture::Capture() {
  std::lock_guard lock(sinkMutex());
  previous_ = activeCapture();
  activeCapture() = this;
}

Console::Capture::~Capture() {
  std::lock_guard lock(sinkMutex());
  // Captures are scoped, so the one going away is normally the newest; unlink it wherever it stands.
  Capture** link = &activeCapture();
  while (*link != nullptr && *link != this) link = &(*link)->previous_;
  // After the walk `link` is either the slot that points at this capture, which is relinked to its
  // predecessor, or the null end of a chain that no longer holds it, which stays as it is.
  if (*link == this) *link = previous_;
}

std::vector<std::string> Console::Capture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string Console::Capture::text() const {
  std::lock_guard lock(mutex_);
  std::string joined;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines_[i];
  }
  return joined;
}

void Console::Capture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace platform
