#pragma once

// A process-wide instance that is made on first use and can be replaced (by the shell, or by tests); safe to
// read from any thread.

#include <memory>
#include <mutex>
#include <utility>

namespace platform::detail {

template <typename T>
class SharedInstance {
 public:
  // The current instance, made with `make` when there is none.
  template <typename Make>
  std::shared_ptr<const T> get(Make make) {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make();
    return instance_;
  }

  void set(std::shared_ptr<const T> instance) {
    std::lock_guard lock(mutex_);
    instance_ = std::move(instance);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const T> instance_;
};

}  // namespace platform::detail
