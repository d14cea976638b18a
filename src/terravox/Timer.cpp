#include "terravox/Timer.h"

#include <chrono>
#include <exception>
#include <utility>

#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

Timer::Timer(bool periodic, Callback callback) : periodic_(periodic), callback_(std::move(callback)) {}

std::shared_ptr<Timer> Timer::oneShot(int64_t milliseconds, Callback callback) {
  auto timer = std::make_shared<Timer>(false, std::move(callback));
  timer->start(milliseconds);
  return timer;
}

std::shared_ptr<Timer> Timer::periodic(int64_t milliseconds, Callback callback) {
  auto timer = std::make_shared<Timer>(true, std::move(callback));
  timer->start(milliseconds);
  return timer;
}

void Timer::start(int64_t milliseconds) {
  loop_ = &platform::EventLoop::current();
  active_ = true;
  auto self = shared_from_this();
  const auto interval = std::chrono::milliseconds(milliseconds);
  id_ = periodic_ ? loop_->startPeriodicTimer(interval, [self] { self->fire(); })
                  : loop_->startTimer(interval, [self] { self->fire(); });
}

void Timer::fire() {
  if (!active_) return;
  if (!periodic_) {
    active_ = false;
    leaveOwner();
  }
  // Keeps the callback alive while it runs, even if it cancels this timer.
  const Callback callback = callback_;
  try {
    if (callback) callback();
  } catch (const std::exception& error) {
    platform::Console::print(std::string("timer callback failed: ") + error.what());
  } catch (...) {
    platform::Console::print("timer callback failed");
  }
}

void Timer::cancel() {
  if (!active_) return;
  active_ = false;
  // The loop that started the timer may be gone (a test's loop, a closed page); its timers went with it.
  if (platform::EventLoop::currentOrNull() == loop_) loop_->cancelTimer(id_);
  leaveOwner();
}

void Timer::leaveOwner() {
  if (auto owner = owner_.lock()) BaseObject::forgetTimer(*owner, *this);
  owner_.reset();
}

}  // namespace terravox
