/*
 * Checks Clock against a hand-moved millisecond time source. The first reading starts the clock,
 * and each getDelta or getElapsedTime returns the seconds since the previous reading. stop freezes
 * the clock, and a source that steps back or spans the whole int64_t range never gives a negative
 * or overflowed delta. The default steady source and the rejection of an empty source are checked
 * separately.
 */
#include "terravox/engine/core/Clock.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace terravox::engine {
namespace {

// A clock read from a hand-moved time in milliseconds.
class ClockTest : public ::testing::Test {
 protected:
  int64_t time = 1'700'000'000'000;
  // The lambda reads the fixture's time member, so later assignments move the clock; time must be
  // declared before clock so it is initialised first.
  Clock clock{[this] { return time; }};
};

TEST_F(ClockTest, FirstReadingStartsTheClockAndLaterOnesMeasureFromThePreviousReading) {
  EXPECT_FALSE(clock.running);
  EXPECT_EQ(clock.getDelta(), 0.0);
  EXPECT_TRUE(clock.running);
  EXPECT_EQ(clock.startTime, time);

  time += 40;
  EXPECT_DOUBLE_EQ(clock.getDelta(), 0.04);
  EXPECT_DOUBLE_EQ(clock.elapsedTime, 0.04);

  // Two readers of one clock share the frame between them.
  time += 40;
  EXPECT_DOUBLE_EQ(clock.getDelta(), 0.04);
  time += 1;
  EXPECT_DOUBLE_EQ(clock.getDelta(), 0.001);
  // Within the same millisecond nothing has passed.
  EXPECT_EQ(clock.getDelta(), 0.0);
  // elapsedTime sums the deltas: 0.04 + 0.04 + 0.001 = 0.081 seconds.
  EXPECT_DOUBLE_EQ(clock.elapsedTime, 0.081);
}

TEST_F(ClockTest, GetElapsedTimeIsAReadingToo) {
  clock.getDelta();
  time += 500;
  EXPECT_DOUBLE_EQ(clock.getElapsedTime(), 0.5);
  time += 20;
  EXPECT_DOUBLE_EQ(clock.getDelta(), 0.02);
  EXPECT_DOUBLE_EQ(clock.getElapsedTime(), 0.52);
}

TEST_F(ClockTest, StopFreezesTheClockUntilStart) {
  clock.getDelta();
  time += 250;
  clock.stop();
  EXPECT_FALSE(clock.running);
  EXPECT_FALSE(clock.autoStart);

  time += 10'000;
  EXPECT_EQ(clock.getDelta(), 0.0);
  EXPECT_DOUBLE_EQ(clock.getElapsedTime(), 0.25);
  EXPECT_FALSE(clock.running);

  clock.start();
  // start resets elapsedTime to zero.
  EXPECT_EQ(clock.elapsedTime, 0.0);
  time += 30;
  EXPECT_DOUBLE_EQ(clock.getDelta(), 0.03);
  // Restarting a running clock also starts from zero.
  clock.start();
  EXPECT_EQ(clock.getElapsedTime(), 0.0);
}

TEST_F(ClockTest, ATimeSourceThatStepsBackGivesNoNegativeDelta) {
  clock.getDelta();
  time -= 5'000;
  // A step back of 5000 ms reads as 0, and the next reading measures from the new earlier time, so
  // 40 ms later gives 0.04.
  EXPECT_EQ(clock.getDelta(), 0.0);
  time += 40;
  EXPECT_DOUBLE_EQ(clock.getDelta(), 0.04);
  EXPECT_DOUBLE_EQ(clock.elapsedTime, 0.04);
}

TEST_F(ClockTest, ExtremeTimesDoNotOverflow) {
  time = std::numeric_limits<int64_t>::min();
  clock.getDelta();
  time = std::numeric_limits<int64_t>::max();
  // The span from the minimum to the maximum int64_t is 2^64 − 1 ms, which only fits unsigned, so
  // the delta is the uint64_t maximum over 1000.
  EXPECT_DOUBLE_EQ(clock.getDelta(), static_cast<double>(std::numeric_limits<uint64_t>::max()) / 1000);
}

TEST(Clock, DefaultClockIsSteadyAndStartsOnFirstReading) {
  Clock clock;
  EXPECT_EQ(clock.getDelta(), 0.0);
  double previous = 0;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_GE(clock.getDelta(), 0.0);
    const double elapsed = clock.elapsedTime;
    EXPECT_GE(elapsed, previous);
    previous = elapsed;
  }
}

TEST(Clock, RejectsAnEmptyTimeSource) {
  EXPECT_THROW(Clock{Clock::TimeSource()}, std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
