/*
 * Implements the loop over a shared LoopCore holding the ready queue, the timers and the clock
 * under one mutex; Handles keep that core alive after the loop is gone. Each thread keeps a stack
 * of its loops, whose top is `current()`. `runUntilIdle`, `runOnce`, `run` and `advance` all drain
 * work through the core's `takeNext` and run each task outside the lock, and `advance` walks the
 * virtual clock from one due timer to the next.
 */
#include "platform/EventLoop.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/detail/LoopCore.h"

namespace platform {

namespace {

// Loops of this thread, newest last; the newest is the current one.
thread_local std::vector<EventLoop*> threadLoops;

constexpr EventLoop::Duration kMinimumInterval = std::chrono::milliseconds(1);

}  // namespace

bool EventLoop::Handle::post(Task task) const {
  if (!core_) return false;
  return core_->push(std::move(task));
}

uint64_t EventLoop::Handle::park(Task& task) const {
  return core_ ? core_->park(task) : 0;
}

void EventLoop::Handle::unpark(uint64_t id) const {
  if (core_) core_->unpark(id);
}

EventLoop::EventLoop(ClockKind clock) : core_(std::make_shared<detail::LoopCore>(clock == ClockKind::Virtual)) {
  threadLoops.push_back(this);
}

EventLoop::~EventLoop() {
  // Removed wherever it stands, not only from the back, so loops may be destroyed out of
  // construction order.
  auto mine = std::find(threadLoops.begin(), threadLoops.end(), this);
  if (mine != threadLoops.end()) threadLoops.erase(mine);

  std::deque<Task> ready;
  std::map<TimerId, detail::LoopCore::Timer> timers;
  std::map<uint64_t, Task> parked;
  {
    std::lock_guard lock(core_->mutex);
    // Once `closed` is set, posts through a Handle are refused instead of queued on a loop that
    // will never run them.
    core_->closed = true;
    ready.swap(core_->ready);
    timers.swap(core_->timers);
    core_->schedule.clear();
    parked.swap(core_->parked);
  }
  core_->wake.notify_all();
  // The dropped tasks are destroyed here, on the loop's thread and outside the lock: they may hold promises
  // whose waiters post again, which the closed loop now refuses. The kept waiters go with them, so a coroutine
  // still waiting is destroyed here rather than by whichever thread lets go of its promise later.
}

EventLoop& EventLoop::current() {
  EventLoop* loop = currentOrNull();
  if (loop == nullptr) throw std::logic_error("No event loop runs on this thread");
  return *loop;
}

EventLoop* EventLoop::currentOrNull() {
  return threadLoops.empty() ? nullptr : threadLoops.back();
}

EventLoop::Handle EventLoop::handle() const {
  return Handle(core_);
}

bool EventLoop::isVirtual() const {
  return core_->virtualClock;
}

EventLoop::TimePoint EventLoop::now() const {
  std::lock_guard lock(core_->mutex);
  return core_->nowLocked();
}

void EventLoop::post(Task task) {
  core_->push(std::move(task));
}

EventLoop::TimerId EventLoop::startTimer(Duration delay, Task task) {
  std::lock_guard lock(core_->mutex);
  const TimerId id = core_->nextTimerId++;
  // A negative delay is clamped to zero, so the timer is already due on the next step.
  const TimePoint due = detail::LoopCore::later(core_->nowLocked(), std::max(delay, Duration::zero()));
  // The task is held through a shared_ptr so a running step can keep it alive while `cancelTimer`
  // removes it from the map, which lets a timer cancel itself.
  core_->timers.emplace(id,
                        detail::LoopCore::Timer{due, Duration::zero(), false, std::make_shared<Task>(std::move(task))});
  // `schedule` orders pairs of due time and id, and ids only grow, so timers due at the same
  // moment come out in the order they were started.
  core_->schedule.emplace(due, id);
  // Wakes a `runOnce` that is waiting, since its deadline may have been computed before this
  // earlier timer existed.
  core_->wake.notify_all();
  return id;
}

EventLoop::TimerId EventLoop::startPeriodicTimer(Duration interval, Task task) {
  std::lock_guard lock(core_->mutex);
  const TimerId id = core_->nextTimerId++;
  // A zero interval becomes 1 ms, so the first tick is due one millisecond from now.
  const Duration period = std::max(interval, kMinimumInterval);
  const TimePoint due = detail::LoopCore::later(core_->nowLocked(), period);
  core_->timers.emplace(id, detail::LoopCore::Timer{due, period, true, std::make_shared<Task>(std::move(task))});
  core_->schedule.emplace(due, id);
  core_->wake.notify_all();
  return id;
}

bool EventLoop::cancelTimer(TimerId id) {
  // Declared before the lock guard, so the cancelled task is destroyed after the mutex is released
  // and its destructor may use the loop without deadlocking.
  std::shared_ptr<Task> dropped;
  std::lock_guard lock(core_->mutex);
  auto found = core_->timers.find(id);
  if (found == core_->timers.end()) return false;
  core_->schedule.erase({found->second.due, id});
  dropped = std::move(found->second.task);
  core_->timers.erase(found);
  return true;
}

bool EventLoop::isTimerActive(TimerId id) const {
  std::lock_guard lock(core_->mutex);
  return core_->timers.count(id) != 0;
}

size_t EventLoop::activeTimerCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->timers.size();
}

size_t EventLoop::runUntilIdle() {
  size_t count = 0;
  for (;;) {
    Task posted;
    std::shared_ptr<Task> timer;
    // `now()` is read again on every pass, so on the real clock timers that come due while earlier
    // tasks run are taken in the same call.
    if (!core_->takeNext(now(), true, false, posted, timer)) return count;
    ++count;
    if (timer) {
      (*timer)();
    } else {
      posted();
    }
  }
}

size_t EventLoop::runOnce(Duration maxWait) {
  TimePoint snapshot;
  size_t postedCount;
  {
    std::unique_lock lock(core_->mutex);
    auto somethingReady = [&] {
      return !core_->ready.empty() || core_->quitRequested ||
             (!core_->schedule.empty() &&
              detail::LoopCore::comesDue(core_->schedule.begin()->first, core_->nowLocked()));
    };
    // Only the real clock waits; a virtual loop or a zero `maxWait` just runs what is ready.
    if (!core_->virtualClock && !somethingReady() && maxWait > Duration::zero()) {
      TimePoint until = detail::LoopCore::later(core_->nowLocked(), maxWait);
      // The wait ends no later than the earliest timer: with `maxWait` 16 ms and a timer due in 5
      // ms it waits at most 5 ms.
      if (!core_->schedule.empty()) until = std::min(until, core_->schedule.begin()->first);
      // The predicate form rechecks after spurious wakeups; `quit` and new timers notify `wake` to
      // end the wait early.
      core_->wake.wait_until(lock, until, somethingReady);
    }
    snapshot = core_->nowLocked();
    // Counted before running, so tasks posted by the tasks that run now wait for the next step.
    postedCount = core_->ready.size();
  }
  // Only what was ready at the snapshot runs, so a task that keeps posting cannot starve the caller's window
  // events.
  size_t count = 0;
  for (;;) {
    Task posted;
    std::shared_ptr<Task> timer;
    // Passes false once as many tasks have run as posted tasks were queued at the snapshot, and
    // every task runs at the snapshot time.
    if (!core_->takeNext(snapshot, count < postedCount, true, posted, timer)) return count;
    ++count;
    if (timer) {
      (*timer)();
    } else {
      posted();
    }
  }
}

void EventLoop::run() {
  for (;;) {
    {
      std::lock_guard lock(core_->mutex);
      if (core_->quitRequested) {
        // Cleared so a later `run` starts afresh instead of returning at once.
        core_->quitRequested = false;
        return;
      }
    }
    // An hour only bounds one wait; a quit or a new timer wakes it sooner.
    const size_t ran = runOnce(std::chrono::hours(1));
    // The virtual clock cannot wait for work, so an idle virtual loop has nothing more to do.
    if (ran == 0 && core_->virtualClock) return;
  }
}

void EventLoop::quit() {
  {
    std::lock_guard lock(core_->mutex);
    core_->quitRequested = true;
  }
  core_->wake.notify_all();
}

void EventLoop::advance(Duration by) {
  if (!core_->virtualClock) throw std::logic_error("EventLoop::advance needs the virtual clock");
  // Work already ready at the current virtual time runs before time moves.
  runUntilIdle();
  TimePoint target;
  {
    std::lock_guard lock(core_->mutex);
    target = detail::LoopCore::later(core_->virtualNow, std::max(by, Duration::zero()));
  }
  for (;;) {
    {
      std::lock_guard lock(core_->mutex);
      // Stops once the earliest timer falls after the target; timers started by tasks on the way
      // are picked up if they fall due by then.
      if (core_->schedule.empty() || !detail::LoopCore::comesDue(core_->schedule.begin()->first, target)) break;
      // Time jumps to the earliest due timer but never backwards, so each timer sees `now()` at
      // its own due time even when it was already overdue.
      core_->virtualNow = std::max(core_->virtualNow, core_->schedule.begin()->first);
    }
    runUntilIdle();
  }
  {
    std::lock_guard lock(core_->mutex);
    // With `advance(100ms)` and timers at 30 and 70 ms, time goes 30, 70, then 100.
    core_->virtualNow = target;
  }
  // Runs what becomes due exactly at the target, so the loop ends with nothing ready.
  runUntilIdle();
}

}  // namespace platform
