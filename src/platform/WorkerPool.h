#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
// than one thread they may finish in any order. Tasks must not touch UI-thread objects. Code awaiting a job
// resumes on that loop; when the loop goes first, the loop destroys it on its own thread, never a worker.
//
// Each pool counts its jobs not yet delivered: queued, running, or finished with a completion still to run on the
// asking loop. A driver on a virtual clock moves time on only when no pool has any left (`undeliveredInAll`), so
// the same inputs give the same run however fast the workers are.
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

  // Jobs of this pool not yet delivered to their loop; and those of every pool of the process.
  size_t undelivered() const { return undelivered_.load(); }
  static size_t undeliveredInAll();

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
    Promise<Result> promise(loop);
    Future<Result> future = promise.future();
    // Shared so the job stays copyable for std::function whatever the task holds; held by the job alone, so what
    // the task holds is let go on the worker that ran it, not here when a quick worker is done before this returns.
    auto shared = std::make_shared<Task>(std::move(task));
    // Counted as delivered by a task posted after the completion, so it runs after the completion's callbacks.
    auto delivered = std::make_shared<Delivery>(this, loop);
    const bool queued = submit([promise, shared = std::move(shared), delivered, loop]() mutable {
      auto outcome = std::make_shared<Outcome<Result>>();
      try {
        if constexpr (std::is_void_v<Result>) {
          (*shared)();
          outcome->value.emplace();
        } else {
          outcome->value.emplace((*shared)());
        }
      } catch (...) {
        outcome->error = std::current_exception();
      }
      // The future completes on its loop, never on the worker: code that awaits it always resumes from the loop,
      // whether the worker finished before the await or after. A loop that is gone drops the completion, and the
      // promise, let go, fails a future that no one can wait on any more.
      loop.post([promise, outcome, delivered]() mutable {
        if (outcome->error) {
          promise.setError(outcome->error);
        } else if constexpr (std::is_void_v<Result>) {
          promise.setValue();
        } else {
          promise.setValue(std::move(*outcome->value));
        }
        delivered.reset();
      });
      delivered.reset();
    });
    if (!queued) promise.setError(std::make_exception_ptr(std::runtime_error("WorkerPool: the pool has shut down")));
    return future;
  }

  void shutdown();

 private:
  using Job = std::function<void()>;

  // What a task gave, carried from the worker to the loop that completes its future.
  template <typename Result>
  struct Outcome {
    std::optional<detail::Stored<Result>> value;
    std::exception_ptr error;
  };

  // Counts one job from its start until the holder lets go of it; the count then drops on the job's loop, or
  // with the loop when it goes first (at once when it is already gone). Dropping a queued job at shutdown lets go
  // of it too.
  class Delivery {
   public:
    Delivery(WorkerPool* pool, EventLoop::Handle loop);
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

   private:
    std::shared_ptr<std::atomic<size_t>> count_;
    EventLoop::Handle loop_;
  };

  bool submit(Job job);
  void work(std::stop_token stop);

  const size_t threadCount_;
  // Shared with the deliveries, which may outlive the pool.
  std::shared_ptr<std::atomic<size_t>> undeliveredCount_ = std::make_shared<std::atomic<size_t>>(0);
  const std::atomic<size_t>& undelivered_ = *undeliveredCount_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> queue_;
  bool stopped_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace platform
