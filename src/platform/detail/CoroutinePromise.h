/*
 * Provides the promise type for coroutines that return Future<T>. Each coroutine call makes a
 * FutureState tied to the current event loop and hands it to the caller as the Future. The state
 * is then completed with the returned value (void as std::monostate) or with the exception that
 * escaped. Because final_suspend never suspends, the frame and its promise go as soon as the body
 * ends. A state that is still not ready at that point, such as one whose suspended frame Resumer
 * destroyed, is failed with BrokenPromise.
 */
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include "platform/BrokenPromise.h"
#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/detail/FutureState.h"

namespace platform::detail {

// The promise type of coroutines that return Future<T>.
template <typename T>
class CoroutinePromiseBase {
 public:
  // The state belongs to the loop that is current when the coroutine is called, so its waiters
  // resume on that loop's thread.
  CoroutinePromiseBase() : state_(std::make_shared<FutureState<T>>(EventLoop::current().handle())) {}
  ~CoroutinePromiseBase() {
    if (!state_->isReady()) state_->fail(std::make_exception_ptr(BrokenPromise()));
  }
  CoroutinePromiseBase(const CoroutinePromiseBase&) = delete;
  CoroutinePromiseBase& operator=(const CoroutinePromiseBase&) = delete;

  Future<T> get_return_object() { return Future<T>(state_); }
  // Coroutines start at once, as far as their first wait, like the async functions they stand for.
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { state_->fail(std::current_exception()); }

 protected:
  std::shared_ptr<FutureState<T>> state_;
};

template <typename T>
class CoroutinePromise : public CoroutinePromiseBase<T> {
 public:
  template <typename U>
  void return_value(U&& value) {
    // The explicit T(...) lets a body return any value that T can be built from.
    this->state_->complete(T(std::forward<U>(value)));
  }
};

template <>
class CoroutinePromise<void> : public CoroutinePromiseBase<void> {
 public:
  void return_void() { state_->complete(std::monostate{}); }
};

}  // namespace platform::detail
