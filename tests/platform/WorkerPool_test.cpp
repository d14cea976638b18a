#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/RunLoop.h"

namespace platform {
namespace {

using terravox_test::runLoopUntil;
using terravox_test::waitWithoutLoop;

TEST(WorkerPoolTest, TasksRunOffTheLoopThreadAndTheirResultsArriveOnTheLoop) {
  EventLoop loop;
  WorkerPool pool(2);
  const std::thread::id uiThread = std::this_thread::get_id();
  Future<std::thread::id> ranOn = pool.run([] { return std::this_thread::get_id(); });
  std::thread::id deliveredOn;
  ranOn.onComplete([&](const Future<std::thread::id>&) { deliveredOn = std::this_thread::get_id(); });
  ASSERT_TRUE(runLoopUntil(loop, [&] { return deliveredOn != std::thread::id(); }));
  EXPECT_NE(ranOn.get(), uiThread);
  EXPECT_EQ(deliveredOn, uiThread);
}

// Awaits a task the worker has already finished: the single worker has moved on to a later task.
Future<void> awaitAFinishedTask(WorkerPool& pool, bool& resumed) {
  Future<int> first = pool.run([] { return 1; });
  std::atomic<bool> laterStarted = false;
  Future<void> later = pool.run([&laterStarted] { laterStarted = true; });
  if (!waitWithoutLoop([&] { return laterStarted.load(); })) throw std::runtime_error("the later task never started");
  co_await first;
  resumed = true;
}

TEST(WorkerPoolTest, AwaitingATaskThatHasAlreadyFinishedStillResumesFromTheLoop) {
  EventLoop loop;
  WorkerPool pool(1);
  bool resumed = false;
  Future<void> awaiting = awaitAFinishedTask(pool, resumed);
  EXPECT_FALSE(resumed) << "the awaiting code went on in the middle of its caller";
  ASSERT_TRUE(runLoopUntil(loop, [&] { return awaiting.isReady(); }));
  EXPECT_NO_THROW(awaiting.get());
  EXPECT_TRUE(resumed);
}

TEST(WorkerPoolTest, ThreadsWorkAtTheSameTime) {
  EventLoop loop;
  WorkerPool pool(2);
  // Each task waits for the other, which only finishes when both run at once.
  std::latch both(2);
  auto meet = [&both] {
    both.arrive_and_wait();
    return 1;
  };
  Future<int> first = pool.run(meet);
  Future<int> second = pool.run(meet);
  ASSERT_TRUE(runLoopUntil(loop, [&] { return first.isReady() && second.isReady(); }));
  EXPECT_EQ(first.get() + second.get(), 2);
}

TEST(WorkerPoolTest, AThrowingTaskFailsItsFutureAndThePoolGoesOn) {
  EventLoop loop;
  WorkerPool pool(1);
  Future<int> failed = pool.run([]() -> int { throw std::out_of_range("no such tile"); });
  Future<void> done = pool.run([] {});
  ASSERT_TRUE(runLoopUntil(loop, [&] { return failed.isReady() && done.isReady(); }));
  EXPECT_THROW(failed.get(), std::out_of_range);
  EXPECT_NO_THROW(done.get());
}

TEST(WorkerPoolTest, ShutdownFinishesTheRunningTaskDropsTheQueuedOnesAndRefusesNewOnes) {
  EventLoop loop;
  WorkerPool pool(1);
  std::atomic<bool> release = false;
  std::atomic<bool> started = false;
  Future<int> running = pool.run([&] {
    started = true;
    while (!release) std::this_thread::yield();
    return 7;
  });
  Future<int> queued = pool.run([] { return 8; });
  ASSERT_TRUE(waitWithoutLoop([&] { return started.load(); }));
  // The running task is let go only once shutdown has taken the queue, which shows as a refused task: let go
  // earlier, the worker could start the queued task before shutdown drops it. The probes queued before then wait
  // behind the running task and are dropped with the rest.
  std::thread releaser([&pool, &release, handle = loop.handle()] {
    while (!pool.run(handle, [] {}).isReady()) std::this_thread::yield();
    release = true;
  });
  pool.shutdown();
  releaser.join();
  ASSERT_TRUE(runLoopUntil(loop, [&] { return running.isReady() && queued.isReady(); }));
  EXPECT_EQ(running.get(), 7);
  EXPECT_THROW(queued.get(), BrokenPromise);
  Future<int> refused = pool.run([] { return 9; });
  ASSERT_TRUE(refused.isReady());
  EXPECT_THROW(refused.get(), std::runtime_error);
}

TEST(WorkerPoolTest, AJobCountsAsUndeliveredUntilItsCompletionHasRunOnTheLoop) {
  EventLoop loop;
  WorkerPool pool(1);
  EXPECT_EQ(pool.undelivered(), 0u);
  std::atomic<bool> release = false;
  Future<int> job = pool.run([&] {
    while (!release) std::this_thread::yield();
    return 3;
  });
  std::atomic<bool> secondRan = false;
  Future<int> second = pool.run([&] {
    secondRan = true;
    return 4;
  });
  EXPECT_EQ(pool.undelivered(), 2u);
  EXPECT_GE(WorkerPool::undeliveredInAll(), 2u);
  bool delivered = false;
  size_t countSeenByCompletion = 0;
  job.onComplete([&](const Future<int>&) {
    delivered = true;
    countSeenByCompletion = pool.undelivered();
  });
  release = true;
  // Finished on the worker is neither complete nor delivered: both wait for the loop to run the completion.
  ASSERT_TRUE(waitWithoutLoop([&] { return secondRan.load(); }));
  EXPECT_EQ(pool.undelivered(), 2u);
  EXPECT_FALSE(job.isReady());
  EXPECT_FALSE(second.isReady());
  ASSERT_TRUE(runLoopUntil(loop, [&] { return pool.undelivered() == 0; }));
  EXPECT_TRUE(delivered);
  EXPECT_GE(countSeenByCompletion, 1u);
  EXPECT_EQ(second.get(), 4);
}

TEST(WorkerPoolTest, JobsDroppedAtShutdownAreNoLongerCounted) {
  EventLoop loop;
  WorkerPool pool(1);
  std::atomic<bool> release = false;
  std::atomic<bool> started = false;
  Future<int> running = pool.run([&] {
    started = true;
    while (!release) std::this_thread::yield();
    return 1;
  });
  Future<int> queued = pool.run([] { return 2; });
  ASSERT_TRUE(waitWithoutLoop([&] { return started.load(); }));
  std::thread releaser([&] {
    while (pool.run(loop.handle(), [] {}).isReady() == false) std::this_thread::yield();
    release = true;
  });
  pool.shutdown();
  releaser.join();
  ASSERT_TRUE(runLoopUntil(loop, [&] { return pool.undelivered() == 0; }));
  EXPECT_THROW(queued.get(), BrokenPromise);
}

TEST(WorkerPoolTest, AJobWhoseLoopWentBeforeItsCountDroppedIsNoLongerCounted) {
  WorkerPool pool(1);
  // Each round's loop goes as soon as the future is ready, often with the count's drop still queued.
  for (int round = 0; round < 100; ++round) {
    EventLoop loop;
    Future<int> job = pool.run([] { return 1; });
    ASSERT_TRUE(runLoopUntil(loop, [&] { return job.isReady(); }));
  }
  pool.shutdown();
  EXPECT_EQ(pool.undelivered(), 0u);
}

// Records the thread that destroys it.
struct DestroyedOn {
  std::thread::id& thread;
  ~DestroyedOn() { thread = std::this_thread::get_id(); }
};

Future<void> awaitJob(Future<int> job, std::thread::id& destroyedOn) {
  DestroyedOn probe{destroyedOn};
  co_await job;
}

TEST(WorkerPoolTest, CodeAwaitingAJobWhoseLoopWentIsDestroyedOnTheLoopsThreadNeverOnAWorker) {
  WorkerPool pool(1);
  std::atomic<bool> started = false;
  std::atomic<bool> release = false;
  std::thread::id loopThread;
  std::thread::id destroyedOn;
  // The loop runs on a thread of its own and goes while the job still runs.
  std::thread ui([&] {
    EventLoop loop;
    loopThread = std::this_thread::get_id();
    Future<int> job = pool.run([&] {
      started = true;
      while (!release) std::this_thread::yield();
      return 1;
    });
    Future<void> awaiting = awaitJob(job, destroyedOn);
    EXPECT_TRUE(waitWithoutLoop([&] { return started.load(); }));
  });
  ui.join();
  EXPECT_EQ(destroyedOn, loopThread) << "the awaiting code outlived its loop";
  release = true;
  pool.shutdown();
  EXPECT_EQ(destroyedOn, loopThread);
}

}  // namespace
}  // namespace platform
