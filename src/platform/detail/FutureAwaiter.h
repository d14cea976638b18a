#pragma once

#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/detail/FutureState.h"

namespace platform::detail {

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

}  // namespace platform::detail
