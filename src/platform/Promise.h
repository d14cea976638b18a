#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/BrokenPromise.h"
#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/detail/FutureState.h"

namespace platform {

// The producing side of a Future: completes it once, from any thread. Copies share the one future; when the
// last copy goes without completing it, the future fails with BrokenPromise, so no waiter hangs forever.
template <typename T>
class Promise {
 public:
  // A promise whose waiters run on the calling thread's loop.
  Promise() : Promise(EventLoop::current().handle()) {}
  explicit Promise(EventLoop::Handle loop)
      : link_(std::make_shared<Link>(std::make_shared<detail::FutureState<T>>(std::move(loop)))) {}

  Future<T> future() const { return Future<T>(link_->state); }
  bool isCompleted() const { return link_->state->isReady(); }

  // Each of these throws std::logic_error when the promise was already completed.
  void setValue(detail::Stored<T> value) requires(!std::is_void_v<T>) {
    check(link_->state->complete(std::move(value)));
  }
  void setValue() requires std::is_void_v<T> { check(link_->state->complete(std::monostate{})); }
  void setError(std::exception_ptr error) { check(link_->state->fail(std::move(error))); }

 private:
  struct Link {
    explicit Link(std::shared_ptr<detail::FutureState<T>> s) : state(std::move(s)) {}
    ~Link() {
      if (!state->isReady()) state->fail(std::make_exception_ptr(BrokenPromise()));
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    std::shared_ptr<detail::FutureState<T>> state;
  };

  static void check(bool completed) {
    if (!completed) throw std::logic_error("The promise was already completed");
  }

  std::shared_ptr<Link> link_;
};

// A future that has already completed with `value`.
template <typename T>
Future<std::decay_t<T>> makeReadyFuture(T&& value) {
  Promise<std::decay_t<T>> promise;
  promise.setValue(std::forward<T>(value));
  return promise.future();
}

inline Future<void> makeReadyFuture() {
  Promise<void> promise;
  promise.setValue();
  return promise.future();
}

// A future that has already failed with `error`.
template <typename T>
Future<T> makeFailedFuture(std::exception_ptr error) {
  Promise<T> promise;
  promise.setError(std::move(error));
  return promise.future();
}

}  // namespace platform
