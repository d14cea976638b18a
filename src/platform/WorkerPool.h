#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/Promise.h"

namespace platform {

// Background threads for work that must not stall the UI thread: image decoding, file reads and HTTP requests.
// `run` queues a task and returns a Future whose completion is posted back to the event loop of the thread that
// asked, so the result is always used on the UI thread. Tasks start in the order they were queued; with more
// than one thread they may finish in any order. Tasks must not touch UI-thread objects.
//
// `shutdown` (also run by the destructor) lets the running tasks finish, drops the queued ones (their futures
// fail with BrokenPromise) and joins every thread; later `run` calls give a failed future.
class WorkerPool {
 public:
  explicit WorkerPool(size_t threadCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The pool shared by the loaders: two to four threads, depending on the machine.
  static WorkerPool& shared();

  size_t threadCount() const { return threadCount_; }

  // Runs `task` on a worker; the future completes on the calling thread's event loop with the task's result or
  // the exception it threw.
  template <typename Task>
  auto run(Task task) -> Future<std::invoke_result_t<Task&>> {
    return run(EventLoop::current().handle(), std::move(task));
  }

  // The same, completing on the given loop.
  template <typename Task>
  auto run(EventLoop::Handle loop, Task task) -> Future<std::invoke_result_t<Task&>> {
    using Result = std::invoke_result_t<Task&>;
    Promise<Result> promise(std::move(loop));
    Future<Result> future = promise.future();
    // Shared so the job stays copyable for std::function whatever the task holds.
    auto shared = std::make_shared<Task>(std::move(task));
    const bool queued = submit([promise, shared]() mutable {
      try {
        if constexpr (std::is_void_v<Result>) {
          (*shared)();
          promise.setValue();
        } else {
          promise.setValue((*shared)());
        }
      } catch (...) {
        promise.setError(std::current_exception());
      }
    });
    if (!queued) promise.setError(std::make_exception_ptr(std::runtime_error("WorkerPool: the pool has shut down")));
    return future;
  }

  void shutdown();

 private:
  using Job = std::function<void()>;

  bool submit(Job job);
  void work(std::stop_token stop);

  const size_t threadCount_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> queue_;
  bool stopped_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace platform
