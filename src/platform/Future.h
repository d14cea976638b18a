#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/EventLoop.h"

namespace platform {

// What a future fails with when everything that could complete it went away first (a dropped Promise, a
// coroutine destroyed while it waited, a timer dropped with its loop).
class BrokenPromise : public std::runtime_error {
 public:
  BrokenPromise() : std::runtime_error("The future was abandoned before it completed") {}
};

template <typename T>
class Future;
template <typename T>
class Promise;

namespace detail {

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

// The shared result of a future. Completion may come from any thread; the callbacks waiting for it are posted
// to the event loop the state belongs to, so they always run on that loop's thread.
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

  // Runs `callback` on the loop once the state is complete (posted at once when it already is).
  void whenReady(std::function<void()> callback) {
    {
      std::lock_guard lock(mutex_);
      if (!done_) {
        callbacks_.push_back(std::move(callback));
        return;
      }
    }
    loop_.post(std::move(callback));
  }

 private:
  template <typename Set>
  bool finish(Set&& set) {
    std::vector<std::function<void()>> callbacks;
    {
      std::lock_guard lock(mutex_);
      if (done_) return false;
      set();
      done_ = true;
      callbacks.swap(callbacks_);
    }
    for (auto& callback : callbacks) loop_.post(std::move(callback));
    return true;
  }

  mutable std::mutex mutex_;
  EventLoop::Handle loop_;
  bool done_ = false;
  std::optional<Stored<T>> value_;
  std::exception_ptr error_;
  std::vector<std::function<void()>> callbacks_;
};

// Owns a suspended coroutine until it is resumed. When the wake-up is dropped instead (its loop went away),
// the coroutine frame is destroyed so nothing it holds leaks.
class Resumer {
 public:
  explicit Resumer(std::coroutine_handle<> handle) : handle_(handle) {}
  ~Resumer() {
    if (handle_) handle_.destroy();
  }
  Resumer(const Resumer&) = delete;
  Resumer& operator=(const Resumer&) = delete;

  void resume() { std::exchange(handle_, nullptr).resume(); }

 private:
  std::coroutine_handle<> handle_;
};

template <typename T>
class FutureAwaiter {
 public:
  explicit FutureAwaiter(std::shared_ptr<FutureState<T>> state) : state_(std::move(state)) {}

  bool await_ready() const { return state_->isReady(); }
  void await_suspend(std::coroutine_handle<> handle) {
    // A local copy: if the wake-up is refused, the frame holding this awaiter is destroyed during the call.
    auto state = state_;
    auto resumer = std::make_shared<Resumer>(handle);
    state->whenReady([resumer] { resumer->resume(); });
  }
  T await_resume() const {
    const auto& result = state_->result();
    if constexpr (!std::is_void_v<T>) return result;
  }

 private:
  std::shared_ptr<FutureState<T>> state_;
};

template <typename T>
class CoroutinePromiseBase {
 public:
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
    this->state_->complete(T(std::forward<U>(value)));
  }
};

template <>
class CoroutinePromise<void> : public CoroutinePromiseBase<void> {
 public:
  void return_void() { state_->complete(std::monostate{}); }
};

}  // namespace detail

// The result of asynchronous work: a value of T (nothing for Future<void>) or an error, delivered later on the
// event loop. Copies share one result. A coroutine returning Future<T> runs at once until its first `co_await`;
// `co_await` on a future resumes on the loop once it completes and returns its value or rethrows its error there.
template <typename T>
class Future {
 public:
  using promise_type = detail::CoroutinePromise<T>;

  Future() = default;

  bool valid() const { return state_ != nullptr; }
  bool isReady() const { return state().isReady(); }
  bool hasError() const { return state().hasError(); }
  // The value (a copy); rethrows the error; throws std::logic_error while not complete.
  T get() const {
    const auto& result = state().result();
    if constexpr (!std::is_void_v<T>) return result;
  }
  // Runs `callback` on the loop once this future has completed.
  void onComplete(std::function<void(const Future<T>&)> callback) const {
    auto shared = sharedState();
    shared->whenReady([shared, callback = std::move(callback)] { callback(Future<T>(shared)); });
  }

  detail::FutureAwaiter<T> operator co_await() const { return detail::FutureAwaiter<T>(sharedState()); }

 private:
  friend class Promise<T>;
  friend class detail::CoroutinePromiseBase<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

  const std::shared_ptr<detail::FutureState<T>>& sharedState() const {
    if (!state_) throw std::logic_error("The future is empty");
    return state_;
  }
  detail::FutureState<T>& state() const { return *sharedState(); }

  std::shared_ptr<detail::FutureState<T>> state_;
};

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

// Completes after `duration` on a one-shot timer of the calling thread's loop.
Future<void> delay(EventLoop::Duration duration);

}  // namespace platform
