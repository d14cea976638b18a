#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/EventLoop.h"
#include "platform/Value.h"

namespace terravox::engine {
class Object3D;
}

namespace terravox {

// A one-shot or periodic timer of the UI thread's event loop that can belong to a scene node: `BaseObject.addTimer`
// lists it under the node's "timers" key so that clearing the node's timers cancels it. A listed timer leaves the
// list when it fires (one-shot) or is cancelled, so the list never grows with finished timers.
//
// The timer runs on the loop that is current when it is started (std::logic_error when there is none). An
// exception thrown by the callback is caught and printed, so one failing timer cannot end the frame loop. The
// loop keeps the timer alive until it fires or is cancelled; the timer holds its owner weakly.
class Timer : public platform::DynamicObject, public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void()>;

  static std::shared_ptr<Timer> oneShot(int64_t milliseconds, Callback callback);
  // Every `milliseconds` (at least 1) until cancelled.
  static std::shared_ptr<Timer> periodic(int64_t milliseconds, Callback callback);

  // Stops the timer; a fired or cancelled timer stays as it is.
  void cancel();
  bool isActive() const { return active_; }
  bool isPeriodic() const { return periodic_; }

  Timer(bool periodic, Callback callback);

 private:
  friend class BaseObject;

  void start(int64_t milliseconds);
  void fire();
  void leaveOwner();

  bool periodic_;
  bool active_ = false;
  Callback callback_;
  platform::EventLoop* loop_ = nullptr;
  platform::EventLoop::TimerId id_ = 0;
  std::weak_ptr<engine::Object3D> owner_;
};

}  // namespace terravox
