#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/detail/FutureAwaiter.h"
#include "platform/detail/FutureState.h"

namespace platform {

template <typename T>
class Promise;

namespace detail {
template <typename T>
class CoroutinePromise;
template <typename T>
class CoroutinePromiseBase;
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

}  // namespace platform

// The promise type must be complete wherever a coroutine returning Future<T> is compiled.
#include "platform/detail/CoroutinePromise.h"
