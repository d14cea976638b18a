#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/EventLoop.h"

namespace platform::detail {

// The loop's shared state. Handles keep it alive after the EventLoop object is gone; it is then closed and
// drops whatever is posted to it.
class LoopCore {
 public:
  using Task = EventLoop::Task;
  using TimePoint = EventLoop::TimePoint;
  using Duration = EventLoop::Duration;
  using TimerId = EventLoop::TimerId;

  struct Timer {
    TimePoint due;
    Duration interval;
    bool periodic;
    // Shared so the task can run outside the lock while it cancels or re-arms itself.
    std::shared_ptr<Task> task;
  };

  explicit LoopCore(bool isVirtual) : virtualClock(isVirtual) {}

  TimePoint nowLocked() const { return virtualClock ? virtualNow : EventLoop::Clock::now(); }

  // `from` moved on by a non-negative `by`, stopping at the end of the clock's range, where plain addition would
  // overflow. A timer due at the end of the range never comes due, so one set centuries ahead simply waits.
  static TimePoint later(TimePoint from, Duration by) {
    return by >= TimePoint::max() - from ? TimePoint::max() : from + by;
  }
  static bool comesDue(TimePoint due, TimePoint by) { return due != TimePoint::max() && due <= by; }

  bool push(Task&& task) {
    {
      std::lock_guard lock(mutex);
      if (closed) return false;
      ready.push_back(std::move(task));
    }
    wake.notify_all();
    return true;
  }

  uint64_t park(Task& task) {
    std::lock_guard lock(mutex);
    if (closed) return 0;
    const uint64_t id = nextParkedId++;
    parked.emplace(id, std::move(task));
    return id;
  }

  void unpark(uint64_t id) {
    {
      std::lock_guard lock(mutex);
      auto found = parked.find(id);
      if (found == parked.end()) return;
      ready.push_back(std::move(found->second));
      parked.erase(found);
    }
    wake.notify_all();
  }

  // Takes the oldest posted task, or failing that the earliest timer due at or before `limit`; periodic timers
  // are re-armed before their task runs. With `stopOnQuit`, takes nothing once quit was requested.
  bool takeNext(TimePoint limit, bool takePosted, bool stopOnQuit, Task& postedOut, std::shared_ptr<Task>& timerOut) {
    std::lock_guard lock(mutex);
    if (stopOnQuit && quitRequested) return false;
    if (takePosted && !ready.empty()) {
      postedOut = std::move(ready.front());
      ready.pop_front();
      return true;
    }
    if (schedule.empty() || !comesDue(schedule.begin()->first, limit)) return false;
    const auto [due, id] = *schedule.begin();
    schedule.erase(schedule.begin());
    auto found = timers.find(id);
    Timer& timer = found->second;
    timerOut = timer.task;
    if (timer.periodic) {
      TimePoint next = later(due, timer.interval);
      const TimePoint now = nowLocked();
      if (next <= now) next = later(now, timer.interval);
      timer.due = next;
      schedule.emplace(next, id);
    } else {
      timers.erase(found);
    }
    return true;
  }

  const bool virtualClock;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> ready;
  std::map<TimerId, Timer> timers;
  std::set<std::pair<TimePoint, TimerId>> schedule;
  TimerId nextTimerId = 1;
  // Tasks kept until something wakes them (the waiters of futures not yet complete).
  std::map<uint64_t, Task> parked;
  uint64_t nextParkedId = 1;
  TimePoint virtualNow{};
  bool closed = false;
  bool quitRequested = false;
};

}  // namespace platform::detail
