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
  ASSERT_TRUE(waitWithoutLoop([&] { return first.isReady() && second.isReady(); }));
  EXPECT_EQ(first.get() + second.get(), 2);
}

TEST(WorkerPoolTest, AThrowingTaskFailsItsFutureAndThePoolGoesOn) {
  EventLoop loop;
  WorkerPool pool(1);
  Future<int> failed = pool.run([]() -> int { throw std::out_of_range("no such tile"); });
  Future<void> done = pool.run([] {});
  ASSERT_TRUE(waitWithoutLoop([&] { return failed.isReady() && done.isReady(); }));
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
  std::thread releaser([&] { release = true; });
  pool.shutdown();
  releaser.join();
  EXPECT_EQ(running.get(), 7);
  EXPECT_THROW(queued.get(), BrokenPromise);
  Future<int> refused = pool.run([] { return 9; });
  ASSERT_TRUE(refused.isReady());
  EXPECT_THROW(refused.get(), std::runtime_error);
}

}  // namespace
}  // namespace platform
