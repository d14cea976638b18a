#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "platform/EventLoop.h"

namespace platform::detail {

template <typename T>
struct StoredType {
  using type = T;
};
template <>
struct StoredType<void> {
  using type = std::monostate;
};
template <typename T>
using Stored = typename StoredType<T>::type;

// The shared result of a future. Completion may come from any thread; the callbacks waiting for it are kept by
// the event loop the state belongs to and queued there on completion, so they run on that loop's thread, and a
// loop that goes before the completion destroys them on its own thread as well.
template <typename T>
class FutureState {
 public:
  explicit FutureState(EventLoop::Handle loop) : loop_(std::move(loop)) {}

  bool complete(Stored<T>&& value) {
    return finish([&] { value_.emplace(std::move(value)); });
  }
  bool fail(std::exception_ptr error) {
    return finish([&] { error_ = std::move(error); });
  }

  bool isReady() const {
    std::lock_guard lock(mutex_);
    return done_;
  }
  bool hasError() const {
    std::lock_guard lock(mutex_);
    return done_ && error_ != nullptr;
  }
  // The value or the rethrown error; only once ready (the result never changes after that).
  const Stored<T>& result() const {
    if (!isReady()) throw std::logic_error("The future has not completed yet");
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }

  // Runs `callback` on the loop once the state is complete (posted at once when it already is). When the loop is
  // gone nothing will run it, and it is let go at once, outside the lock.
  void whenReady(std::function<void()> callback) {
    {
      std::lock_guard lock(mutex_);
      if (!done_) {
        if (const uint64_t id = loop_.park(callback); id != 0) waiting_.push_back(id);
        return;
      }
    }
    loop_.post(std::move(callback));
  }

 private:
  template <typename Set>
  bool finish(Set&& set) {
    std::vector<uint64_t> waiting;
    {
      std::lock_guard lock(mutex_);
      if (done_) return false;
      set();
      done_ = true;
      waiting.swap(waiting_);
    }
    for (const uint64_t id : waiting) loop_.unpark(id);
    return true;
  }

  mutable std::mutex mutex_;
  EventLoop::Handle loop_;
  bool done_ = false;
  std::optional<Stored<T>> value_;
  std::exception_ptr error_;
  // The loop's numbers of the callbacks it keeps for this state.
  std::vector<uint64_t> waiting_;
};

}  // namespace platform::detail
