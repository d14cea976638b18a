// The game tests' fixture: how its settling run moves the virtual clock while worker jobs are out.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "platform/WorkerPool.h"
#include "support/GameWorld.h"

namespace terravox_test {
namespace {

using std::chrono::milliseconds;

TEST(GameWorldTest, SettlingMovesTheClockOnlyWhileNoWorkerJobIsUndelivered) {
  GameWorld world;
  platform::WorkerPool pool(1);
  std::atomic<bool> release = false;
  int64_t deliveredAt = 0;
  pool.run(world.loop.handle(), [&] {
        while (!release) std::this_thread::yield();
      }).onComplete([&](const platform::Future<void>&) { deliveredAt = world.now(); });
  // The job is let go only after the loop has come round several times with nothing to run: the clock must
  // stand still meanwhile, however long the worker takes.
  int rounds = 0;
  ASSERT_TRUE(world.settle(
      [&] {
        if (++rounds == 5) release = true;
        return deliveredAt != 0;
      },
      milliseconds(16)));
  EXPECT_EQ(deliveredAt, GameWorld::startMilliseconds);
  // Once the job is delivered, the clock moves on in steps again.
  ASSERT_TRUE(world.settle([&] { return world.now() >= deliveredAt + 48; }, milliseconds(16)));
  EXPECT_EQ(world.now(), deliveredAt + 48);
}

}  // namespace
}  // namespace terravox_test
