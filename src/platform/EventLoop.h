#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

namespace detail {
class LoopCore;
}

// The UI thread's run loop: posted tasks, one-shot and periodic timers and future completions all run here, one at
// a time, on the thread that drives the loop. Other threads only `post` to it (through the loop or a Handle).
//
// A loop runs either on the real steady clock (the game) or on a virtual clock (tests): with the virtual clock,
// time stands still until the test calls `advance`, which runs every timer that falls due on the way at its own
// due time, so a test never sleeps for a timer.
//
// The loop constructed last on a thread is that thread's `current()` loop until it is destroyed; futures,
// coroutines and `delay` use it. A task that throws lets the exception out of the call that ran it.
class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;
  using TimePoint = Clock::time_point;
  using Task = std::function<void()>;
  using TimerId = uint64_t;

  enum class ClockKind { Real, Virtual };

  // A copyable reference to a loop that stays safe to use after the loop is gone: posting to a destroyed loop
  // drops the task. Futures and worker threads keep one.
  class Handle {
   public:
    Handle() = default;
    // Queues `task` to run on the loop; returns false (and drops the task) when the loop no longer exists.
    bool post(Task task) const;
    // Keeps `task` with the loop, not yet ready, until `unpark` queues it. A loop that goes first destroys the
    // tasks it keeps on its own thread, so what they hold is never let go on the thread that would have woken
    // them. Returns the task's number, or 0 (leaving `task` untouched) when the loop no longer exists.
    uint64_t park(Task& task) const;
    // Queues a kept task to run, after the tasks posted before; nothing when the loop is gone.
    void unpark(uint64_t id) const;
    bool valid() const { return core_ != nullptr; }

   private:
    friend class EventLoop;
    explicit Handle(std::shared_ptr<detail::LoopCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::LoopCore> core_;
  };

  explicit EventLoop(ClockKind clock = ClockKind::Real);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop of the calling thread; throws std::logic_error when the thread has none.
  static EventLoop& current();
  static EventLoop* currentOrNull();

  Handle handle() const;
  bool isVirtual() const;
  // The loop's clock: real steady time, or the virtual time (which starts at the clock's epoch).
  TimePoint now() const;

  // Queues a task; safe from any thread. Tasks run in the order they were posted.
  void post(Task task);

  // A one-shot timer that runs `task` once `delay` has passed (a negative delay counts as zero).
  TimerId startTimer(Duration delay, Task task);
  // A periodic timer that runs `task` every `interval` until cancelled. Intervals below one millisecond are
  // taken as one millisecond, so a zero interval cannot spin the loop. When the real clock falls behind, missed
  // ticks are skipped rather than run in a burst.
  TimerId startPeriodicTimer(Duration interval, Task task);
  // Cancels a timer (also from inside its own task); returns whether it was still active.
  bool cancelTimer(TimerId id);
  bool isTimerActive(TimerId id) const;
  size_t activeTimerCount() const;

  // Runs posted tasks and due timers until nothing is ready at the current time; never waits and never moves
  // the virtual clock. Returns the number of tasks run.
  size_t runUntilIdle();
  // One step for a shell that also pumps window events: when nothing is ready, waits up to `maxWait` (real
  // clock only; the virtual clock never waits) for a post or the next due timer, then runs what was ready at
  // that moment. Returns the number of tasks run.
  size_t runOnce(Duration maxWait);
  // Runs steps until `quit` is called (from a task or another thread).
  void run();
  void quit();

  // Virtual clock only (std::logic_error otherwise): moves time forward by `by`, running each timer that falls
  // due at its due time and, after each, every task that became ready. Ends at now + by with nothing ready.
  void advance(Duration by);

 private:
  std::shared_ptr<detail::LoopCore> core_;
  EventLoop* previous_ = nullptr;
};

}  // namespace platform
