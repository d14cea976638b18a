/*
 * Tests Future and Promise on the thread's EventLoop. Coroutines returning Future run at once up
 * to their first wait and resume as the virtual clock completes delays. A failure is stored in the
 * future and rethrown by get or co_await, and completion from another thread reaches callbacks
 * only when the loop runs. A dropped promise or a destroyed loop leaves the future failed with
 * BrokenPromise.
 */
#include "platform/Future.h"
#include "platform/Delay.h"
#include "platform/Promise.h"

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

class FutureTest : public ::testing::Test {
 protected:
  // delay and Promise need a current loop on the thread; this member provides one for each test.
  EventLoop loop{EventLoop::ClockKind::Virtual};
};

Future<int> answerAfter(EventLoop::Duration wait, int answer) {
  co_await delay(wait);
  co_return answer;
}

Future<int> failAfter(EventLoop::Duration wait) {
  co_await delay(wait);
  throw std::out_of_range("no such entry");
}

TEST_F(FutureTest, DelayCompletesWhenTheClockReachesItAndNotBefore) {
  Future<void> wait = delay(seconds(1));
  loop.advance(milliseconds(999));
  EXPECT_FALSE(wait.isReady());
  loop.advance(milliseconds(1));
  EXPECT_TRUE(wait.isReady());
  EXPECT_NO_THROW(wait.get());
}

TEST_F(FutureTest, CoroutinesChainAndReturnTheirValues) {
  std::vector<std::string> log;
  auto outer = [&]() -> Future<std::string> {
    log.push_back("started");
    // Trace: 20 arrives at 1 s and 22 at 2 s, and the result is their sum as text, "42".
    const int first = co_await answerAfter(seconds(1), 20);
    log.push_back("first " + std::to_string(first));
    const int second = co_await answerAfter(seconds(1), 22);
    co_return std::to_string(first + second);
  };
  Future<std::string> result = outer();
  // Runs at once up to its first wait.
  EXPECT_EQ(log, std::vector<std::string>{"started"});
  loop.advance(seconds(1));
  EXPECT_EQ(log, (std::vector<std::string>{"started", "first 20"}));
  EXPECT_FALSE(result.isReady());
  loop.advance(seconds(1));
  ASSERT_TRUE(result.isReady());
  EXPECT_EQ(result.get(), "42");
}

TEST_F(FutureTest, AFailedFutureRethrowsWhereItIsAwaited) {
  std::string caught;
  auto outer = [&]() -> Future<void> {
    try {
      co_await failAfter(milliseconds(10));
    } catch (const std::out_of_range& error) {
      caught = error.what();
    }
  };
  Future<void> handled = outer();
  Future<int> unhandled = failAfter(milliseconds(10));
  loop.advance(milliseconds(10));
  EXPECT_EQ(caught, "no such entry");
  // handled completes without error because its coroutine caught the exception, while unhandled
  // keeps the exception for get.
  EXPECT_TRUE(handled.isReady());
  EXPECT_FALSE(handled.hasError());
  EXPECT_TRUE(unhandled.hasError());
  EXPECT_THROW(unhandled.get(), std::out_of_range);
}

TEST_F(FutureTest, AnErrorBeforeTheFirstWaitFailsTheFutureInsteadOfThrowingAtTheCall) {
  auto early = []() -> Future<void> {
    throw std::invalid_argument("bad");
    co_return;
  };
  Future<void> result;
  // The throw happens before any suspension, yet the call itself still returns, with a failed
  // future.
  EXPECT_NO_THROW(result = early());
  EXPECT_TRUE(result.hasError());
  EXPECT_THROW(result.get(), std::invalid_argument);
}

TEST_F(FutureTest, CompletionFromAWorkerThreadRunsCallbacksOnTheLoop) {
  Promise<int> promise;
  std::thread::id callbackThread;
  int seen = 0;
  promise.future().onComplete([&](const Future<int>& done) {
    callbackThread = std::this_thread::get_id();
    seen = done.get();
  });
  // The worker gets its own copy of the promise; setValue there only schedules the callback, which
  // runs on this thread inside runUntilIdle.
  std::thread([promise]() mutable { promise.setValue(7); }).join();
  EXPECT_EQ(seen, 0);  // not run until the loop runs
  loop.runUntilIdle();
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(FutureTest, AwaitingAReadyFutureDoesNotSuspend) {
  auto body = []() -> Future<int> { co_return co_await makeReadyFuture(5) + 1; };
  Future<int> result = body();
  // The future is ready right after the call without running the loop, so co_await on a ready
  // future resumed at once: 5 + 1 = 6.
  EXPECT_TRUE(result.isReady());
  EXPECT_EQ(result.get(), 6);
}

TEST_F(FutureTest, PromisesCompleteOnceAndADroppedPromiseBreaksItsFuture) {
  Future<void> abandoned;
  {
    Promise<void> promise;
    abandoned = promise.future();
    Promise<void> copy = promise;
    copy.setValue();
    // Copies share one state: once copy completes it, both setValue and setError on the original
    // throw logic_error, and the completed future is not broken when both promises go.
    EXPECT_THROW(promise.setValue(), std::logic_error);
    EXPECT_THROW(promise.setError(std::make_exception_ptr(std::runtime_error("late"))), std::logic_error);
  }
  EXPECT_FALSE(abandoned.hasError());
  {
    Promise<void> promise;
    abandoned = promise.future();
  }
  EXPECT_THROW(abandoned.get(), BrokenPromise);
  EXPECT_THROW(Future<int>().get(), std::logic_error);
  // A default Future has no state, and a future whose promise is alive but not completed cannot be
  // read yet; both give logic_error.
  EXPECT_THROW(Promise<int>().future().get(), std::logic_error);  // not complete yet
}

TEST(FutureLifetime, DestroyingTheLoopReleasesCoroutinesStillWaiting) {
  auto guard = std::make_shared<int>(1);
  Future<void> outer;
  {
    EventLoop loop(EventLoop::ClockKind::Virtual);
    auto waiting = [](std::shared_ptr<int> held) -> Future<void> {
      co_await answerAfter(seconds(5), 1);
      (void)held;
    };
    outer = waiting(guard);
    loop.advance(seconds(1));
    // Two owners: guard and the held parameter in the suspended frame, which is freed when the
    // loop is destroyed.
    EXPECT_EQ(guard.use_count(), 2);
  }
  // The frames are gone (nothing leaks) and the abandoned future says so.
  EXPECT_EQ(guard.use_count(), 1);
  EXPECT_THROW(outer.get(), BrokenPromise);
}

TEST(FutureLifetime, NeedsALoopOnTheThread) {
  EXPECT_THROW(delay(seconds(1)), std::logic_error);
  EXPECT_THROW(Promise<int>(), std::logic_error);
}

}  // namespace
}  // namespace platform
