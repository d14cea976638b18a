/*
 * Checks that now() reads the system clock in milliseconds since the epoch. It brackets one
 * reading between two direct clock reads and then bounds its size.
 */
#include "platform/Time.h"

#include <chrono>

#include <gtest/gtest.h>

namespace platform {
namespace {

int64_t systemMilliseconds() {
  using namespace std::chrono;
  // Truncates to whole milliseconds, as the reading under test is. A reading taken between two
  // calls can then equal either bound but never fall outside them.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(Time, NowIsTheSystemClockInWholeMilliseconds) {
  const int64_t before = systemMilliseconds();
  const int64_t reading = now();
  const int64_t after = systemMilliseconds();
  EXPECT_LE(before, reading);
  EXPECT_LE(reading, after);
  // Well after 2020 and before 2100: milliseconds, not seconds or microseconds.
  EXPECT_GT(reading, int64_t{1'577'836'800'000});
  EXPECT_LT(reading, int64_t{4'102'444'800'000});
}

}  // namespace
}  // namespace platform
