/*
 * Tests EventLoop: tasks posted from any thread run in order on the thread that runs the loop, and
 * one-shot and periodic timers fire as the clock passes their due time. With the virtual clock,
 * time moves only through advance(), so timer tests are exact; runOnce and run use the real clock.
 * A Handle outlives its loop, and once the loop is destroyed its queued tasks, timers and parked
 * tasks are released and new work is refused.
 */
#include "platform/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class VirtualLoop : public ::testing::Test {
 protected:
  // Virtual time starts at zero here: a one-second periodic timer is first seen at 1000.
  long elapsedMs() const {
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(loop.now().time_since_epoch()).count());
  }

  EventLoop loop{EventLoop::ClockKind::Virtual};
  std::vector<std::string> log;
};

TEST_F(VirtualLoop, PostedTasksRunInOrderOnlyWhenTheLoopRuns) {
  loop.post([&] { log.push_back("a"); });
  loop.post([&] {
    log.push_back("b");
    loop.post([&] { log.push_back("c"); });
  });
  EXPECT_TRUE(log.empty());
  // The task posted from inside b runs in the same call, giving three; the next call finds an
  // empty queue and returns zero.
  EXPECT_EQ(loop.runUntilIdle(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST_F(VirtualLoop, TasksPostedFromOtherThreadsRunOnTheLoopThread) {
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    // ranOn is written only by the tasks, which run in runUntilIdle on this thread after the
    // joins, so the vector is never touched by two threads.
    workers.emplace_back([&] { loop.post([&] { ranOn.push_back(std::this_thread::get_id()); }); });
  }
  for (auto& worker : workers) worker.join();
  loop.runUntilIdle();
  ASSERT_EQ(ranOn.size(), 4u);
  for (const auto& id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(VirtualLoop, OneShotTimerFiresOnceWhenItsTimeIsReached) {
  int fired = 0;
  const auto id = loop.startTimer(seconds(1), [&] { ++fired; });
  loop.runUntilIdle();
  // runUntilIdle above left virtual time at zero; the timer comes due exactly at 1000 ms, not at
  // 999.
  loop.advance(milliseconds(999));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(loop.isTimerActive(id));
  loop.advance(milliseconds(1));
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(loop.isTimerActive(id));
  loop.advance(seconds(10));
  EXPECT_EQ(fired, 1);
}

TEST_F(VirtualLoop, CancelledTimersNeverFire) {
  int fired = 0;
  const auto oneShot = loop.startTimer(milliseconds(100), [&] { ++fired; });
  const auto periodic = loop.startPeriodicTimer(milliseconds(100), [&] { ++fired; });
  EXPECT_TRUE(loop.cancelTimer(oneShot));
  EXPECT_TRUE(loop.cancelTimer(periodic));
  EXPECT_FALSE(loop.cancelTimer(oneShot));
  loop.advance(seconds(5));
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(loop.activeTimerCount(), 0u);
}

TEST_F(VirtualLoop, PeriodicTimerTicksAtEachIntervalAndCanCancelItself) {
  std::vector<long> ticks;
  EventLoop::TimerId id = 0;
  id = loop.startPeriodicTimer(seconds(1), [&] {
    ticks.push_back(elapsedMs());
    // id is captured by reference, so the callback sees the value assigned once startPeriodicTimer
    // returns; the fourth tick, at 4000, cancels the timer.
    if (ticks.size() == 4) loop.cancelTimer(id);
  });
  loop.advance(milliseconds(3500));
  EXPECT_EQ(ticks, (std::vector<long>{1000, 2000, 3000}));
  loop.advance(seconds(10));
  EXPECT_EQ(ticks, (std::vector<long>{1000, 2000, 3000, 4000}));
}

TEST_F(VirtualLoop, AdvanceRunsTimersInDueOrderAndTheirFollowUpsBeforeLaterTimers) {
  loop.startTimer(milliseconds(200), [&] { log.push_back("200 at " + std::to_string(elapsedMs())); });
  loop.startTimer(milliseconds(100), [&] {
    log.push_back("100 at " + std::to_string(elapsedMs()));
    loop.post([&] { log.push_back("posted at " + std::to_string(elapsedMs())); });
    loop.startTimer(milliseconds(50), [&] { log.push_back("nested at " + std::to_string(elapsedMs())); });
  });
  loop.startTimer(milliseconds(200), [&] { log.push_back("second 200 at " + std::to_string(elapsedMs())); });
  // Trace: the 100 ms timer fires first. Its posted task runs at 100 before any later timer, and
  // its nested timer comes due at 150. The two 200 ms timers follow in the order they were
  // started, and the clock ends at the full 1000 ms.
  loop.advance(seconds(1));
  EXPECT_EQ(log, (std::vector<std::string>{"100 at 100", "posted at 100", "nested at 150", "200 at 200",
                                           "second 200 at 200"}));
  EXPECT_EQ(elapsedMs(), 1000);
}

TEST_F(VirtualLoop, TimersSetBeyondTheEndOfTheClockNeverComeDue) {
  loop.advance(seconds(1));
  int fired = 0;
  const auto far = loop.startTimer(EventLoop::Duration::max(), [&] { ++fired; });
  const auto farPeriodic = loop.startPeriodicTimer(EventLoop::Duration::max(), [&] { ++fired; });
  const auto near = loop.startPeriodicTimer(EventLoop::Duration::max() / 2, [&] { ++fired; });
  // From 1 s, a due time of 1 s plus Duration::max() lies past TimePoint::max(), so far and
  // farPeriodic never fire. near falls due once at 1 s plus max / 2, and its next tick would again
  // lie beyond the end.
  loop.advance(EventLoop::Duration::max());
  // The clock stops at its end; only the timer that fell due on the way ran, once, and is armed at the end.
  EXPECT_EQ(loop.now(), EventLoop::TimePoint::max());
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(loop.isTimerActive(near));
  EXPECT_TRUE(loop.cancelTimer(far));
  EXPECT_TRUE(loop.cancelTimer(farPeriodic));
}

TEST_F(VirtualLoop, ZeroIntervalPeriodicTimerCannotSpin) {
  int ticks = 0;
  loop.startPeriodicTimer(EventLoop::Duration::zero(), [&] { ++ticks; });
  // A zero interval gives one tick per millisecond here, ten over 10 ms, instead of ticking
  // without end at one instant.
  loop.advance(milliseconds(10));
  EXPECT_EQ(ticks, 10);
}

TEST_F(VirtualLoop, ATaskThatThrowsLetsTheErrorOutAndLeavesTheRestQueued) {
  loop.post([] { throw std::runtime_error("boom"); });
  loop.post([&] { log.push_back("after"); });
  // The error leaves runUntilIdle, and the second task stays queued for the next call.
  EXPECT_THROW(loop.runUntilIdle(), std::runtime_error);
  loop.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

TEST_F(VirtualLoop, IsTheCurrentLoopOfItsThreadOnly) {
  // Constructing a loop makes it the thread's current loop; destroying inner restores the
  // fixture's loop, and a thread with no loop gets logic_error.
  EXPECT_EQ(&EventLoop::current(), &loop);
  {
    EventLoop inner(EventLoop::ClockKind::Virtual);
    EXPECT_EQ(&EventLoop::current(), &inner);
  }
  EXPECT_EQ(&EventLoop::current(), &loop);
  bool threw = false;
  std::thread([&] {
    try {
      EventLoop::current();
    } catch (const std::logic_error&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
}

TEST(EventLoop, DestroyingTheLoopReleasesPendingWorkAndRefusesLaterPosts) {
  auto token = std::make_shared<int>(0);
  EventLoop::Handle handle;
  {
    EventLoop loop(EventLoop::ClockKind::Virtual);
    handle = loop.handle();
    loop.post([token] {});
    loop.startTimer(seconds(1), [token] {});
    // Three owners: token itself, the posted task and the timer callback. Destroying the loop
    // releases the last two, and the refused post keeps no copy.
    EXPECT_EQ(token.use_count(), 3);
  }
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_FALSE(handle.post([token] {}));
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(VirtualLoop, AKeptTaskRunsOnlyOnceWokenAfterTheTasksPostedBefore) {
  EventLoop::Task kept = [&] { log.push_back("kept"); };
  const uint64_t id = loop.handle().park(kept);
  ASSERT_NE(id, 0u);
  loop.post([&] { log.push_back("posted"); });
  // The parked task is held but not queued, so only the posted task runs here.
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  loop.handle().unpark(id);
  loop.handle().unpark(id);  // a second wake finds nothing
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "kept"}));
}

TEST(EventLoop, DestroyingTheLoopReleasesKeptTasksAndKeepsNoMore) {
  auto token = std::make_shared<int>(0);
  EventLoop::Handle handle;
  uint64_t id = 0;
  {
    EventLoop loop(EventLoop::ClockKind::Virtual);
    handle = loop.handle();
    EventLoop::Task kept = [token] {};
    id = handle.park(kept);
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);
  // After the loop is gone, unpark of an old id must not fail, and park returns 0 without taking
  // refused.
  handle.unpark(id);
  EventLoop::Task refused = [token] {};
  EXPECT_EQ(handle.park(refused), 0u);
  EXPECT_TRUE(refused) << "a refused task stays with the caller";
}

TEST(EventLoop, AdvanceNeedsTheVirtualClock) {
  EventLoop loop;
  // A default-constructed loop uses the real clock, on which advance is refused with logic_error.
  EXPECT_FALSE(loop.isVirtual());
  EXPECT_THROW(loop.advance(seconds(1)), std::logic_error);
}

TEST(EventLoop, RealClockStepWakesForAPostFromAnotherThread) {
  EventLoop loop;
  bool ran = false;
  std::thread worker([handle = loop.handle(), &ran] { handle.post([&ran] { ran = true; }); });
  // Returns as soon as the post arrives; the hour is only a bound.
  while (!ran) loop.runOnce(std::chrono::hours(1));
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(loop.runOnce(EventLoop::Duration::zero()), 0u);
}

TEST(EventLoop, RunReturnsWhenQuitIsCalledFromATaskOrAnotherThread) {
  EventLoop loop;
  std::vector<int> order;
  loop.post([&] { order.push_back(1); });
  loop.post([&] {
    order.push_back(2);
    // quit inside a task ends run once that task returns, so the task pushing 3 has not run.
    loop.quit();
  });
  loop.post([&] { order.push_back(3); });
  loop.run();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  // An idle loop blocked waiting for work is woken by a quit from elsewhere.
  std::thread worker([&loop] { loop.quit(); });
  loop.run();
  worker.join();
}

}  // namespace
}  // namespace platform
