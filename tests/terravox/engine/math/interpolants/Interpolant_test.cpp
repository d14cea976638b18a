/*
 * Checks the interval search shared by the interpolants and the results of the linear, discrete
 * and quaternion kinds. For a time t, evaluate finds i1, the first key greater than t, and records
 * it as cachedIndex. Before the first key it returns the first sample and from the last key on it
 * returns the last sample; otherwise it calls interpolate for the keys at i1 - 1 and i1.
 * intervalChanged runs only when i1 differs from the cached one. Results go into a result buffer
 * that callers may share or replace, and lists that no longer fit are reported with errors.
 */
#include "terravox/engine/math/interpolants/Interpolant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/InterpolantTestSupport.h"
#include "terravox/engine/math/interpolants/DiscreteInterpolant.h"
#include "terravox/engine/math/interpolants/LinearInterpolant.h"
#include "terravox/engine/math/interpolants/QuaternionLinearInterpolant.h"

namespace terravox::engine {
namespace {

using terravox_test::buffer;
using terravox_test::numbers;
using terravox_test::upperBound;

// Writes which interval it was asked for and counts the interval changes, so that the search can be checked on
// its own.
class RecordingInterpolant : public Interpolant {
 public:
  using Interpolant::Interpolant;

  // Counts intervalChanged calls, so a test can check that the hook fires once per new interval.
  int intervalChanges = 0;
  size_t lastInterpolated = 0;

 protected:
  // Checks that the hook receives the key times on either side of i1.
  void intervalChanged(size_t i1, double t0, double t1) override {
    ++intervalChanges;
    EXPECT_EQ(t0, parameterPositions[i1 - 1]);
    EXPECT_EQ(t1, parameterPositions[i1]);
  }
  // Answers 1000 + i1 so the returned value names the interval, and checks that t lies in [t0,
  // t1).
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override {
    lastInterpolated = i1;
    EXPECT_LE(t0, t);
    EXPECT_LT(t, t1);
    result()[0] = 1000.0 + static_cast<double>(i1);
    return result();
  }
};

TEST(InterpolantTest, SearchMatchesUpperBound) {
  terravox_test::KeyRandom random(61);
  for (int track = 0; track < 300; ++track) {
    const size_t n = 1 + random.index(track < 30 ? 3 : 40);
    const std::vector<double> keys = random.keys(n);
    std::vector<double> values(n);
    for (size_t i = 0; i < n; ++i) values[i] = static_cast<double>(i);
    RecordingInterpolant interpolant(numbers(keys), numbers(values), 1, buffer(1));
    size_t previous = interpolant.cachedIndex();
    for (double t : random.times(keys, 200)) {
      const int changesBefore = interpolant.intervalChanges;
      const double value = interpolant.evaluate(t)[0];
      const size_t expected = upperBound(keys, t);
      // Values equal their key index, so the first sample is 0 and the last is n - 1.
      if (expected == 0) {
        ASSERT_EQ(value, 0) << "before the start, t = " << t;
      } else if (expected == n) {
        ASSERT_EQ(value, static_cast<double>(n - 1)) << "after the end, t = " << t;
      } else {
        ASSERT_EQ(value, 1000.0 + static_cast<double>(expected)) << "t = " << t;
        // Out-of-range times are excluded; inside the keys exactly one change is expected when i1
        // differs from the previous evaluation's and none otherwise.
        EXPECT_EQ(interpolant.intervalChanges - changesBefore, expected == previous ? 0 : 1) << "t = " << t;
      }
      // The cache holds the upper bound even outside the keys, as 0 or n.
      ASSERT_EQ(interpolant.cachedIndex(), expected) << "t = " << t;
      previous = expected;
    }
  }
}

TEST(InterpolantTest, JumpsAcrossALongTrack) {
  std::vector<double> keys(100), values(100);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = values[i] = static_cast<double>(i);
  RecordingInterpolant interpolant(numbers(keys), numbers(values), 1, buffer(1));
  const struct {
    double t;
    size_t i1;
  } steps[] = {{1.5, 2},    {95.5, 96}, {0.5, 1},  {3.5, 4}, {4, 5},     {5.5, 6},   {2.5, 3}, {1, 2},
               {98.99, 99}, {99, 100},  {-0.5, 0}, {0, 1},   {150, 100}, {98.5, 99}, {-3, 0},  {0.25, 1}};
  // The steps jump far both ways; an exact key such as 4 falls in the interval that starts there
  // (i1 = 5), 99 and 150 give n = 100, and -0.5 and -3 give 0.
  for (const auto& step : steps) {
    interpolant.evaluate(step.t);
    EXPECT_EQ(interpolant.cachedIndex(), step.i1) << step.t;
  }
}

TEST(InterpolantTest, IntervalChangesOnlyOnANewInterval) {
  RecordingInterpolant interpolant(numbers({0, 1, 2}), numbers({0, 10, 20}), 1, buffer(1));
  // Times 0.1 to 0.9 fall in i1 = 1 and 1.0 to 1.9 fall in i1 = 2. Entering the first interval
  // from the initial index 0 also counts, so there are 2 changes.
  for (int i = 1; i <= 19; ++i) interpolant.evaluate(i / 10.0);
  EXPECT_EQ(interpolant.intervalChanges, 2);
  EXPECT_EQ(interpolant.cachedIndex(), 2u);
}

TEST(InterpolantTest, LinearEdgeCases) {
  auto result = buffer(1);
  LinearInterpolant linear(numbers({0, 1, 2}), numbers({0, 10, 20}), 1, result);
  EXPECT_EQ(linear.cachedIndex(), 0u);
  EXPECT_EQ(linear.evaluate(0.5)[0], 5);
  // evaluate returns the result buffer itself, not a copy.
  EXPECT_EQ(&linear.evaluate(1), result.get());
  EXPECT_EQ((*result)[0], 10);
  EXPECT_EQ(linear.cachedIndex(), 2u);  // the interval [1, 2), at weight 0
  EXPECT_EQ(linear.evaluate(2)[0], 20);
  // At the last key the index is n = 3 and the last sample is returned.
  EXPECT_EQ(linear.cachedIndex(), 3u);
  EXPECT_EQ(linear.evaluate(-1)[0], 0);
  EXPECT_EQ(linear.cachedIndex(), 0u);

  // Equal neighbours: a key time belongs to the interval that starts at its last copy.
  LinearInterpolant step(numbers({0, 1, 1, 2}), numbers({0, 10, 30, 40}), 1, buffer(1));
  EXPECT_EQ(step.evaluate(1)[0], 30);
  EXPECT_EQ(step.cachedIndex(), 3u);
  // 0.5 lies in [0, 1) and blends 0 and 10 into 5.
  EXPECT_EQ(step.evaluate(0.5)[0], 5);

  // One key: its sample everywhere.
  LinearInterpolant single(numbers({3}), numbers({7, 8}), 2, buffer(2));
  // With one key every t gives index 0 or 1, both of which return the only sample.
  for (double t : {-10.0, 3.0, 10.0}) EXPECT_EQ(single.evaluate(t), (std::vector<double>{7, 8}));
}

TEST(InterpolantTest, LinearMatchesTheBlendOfTheUpperBoundInterval) {
  terravox_test::KeyRandom random(62);
  for (int track = 0; track < 200; ++track) {
    const size_t n = 1 + random.index(20), valueSize = 1 + random.index(4);
    const std::vector<double> keys = random.keys(n);
    const std::vector<double> values = random.values(n * valueSize);
    // Two spare entries let the test check that only the first valueSize are written.
    LinearInterpolant linear(numbers(keys), numbers(values), valueSize, buffer(valueSize + 2));
    for (double t : random.times(keys, 100)) {
      const std::vector<double>& result = linear.evaluate(t);
      const size_t i1 = upperBound(keys, t);
      for (size_t i = 0; i < valueSize; ++i) {
        double expected;
        if (i1 == 0) {
          expected = values[i];
        } else if (i1 == n) {
          expected = values[(n - 1) * valueSize + i];
        } else {
          // The comparison is exact, so the interpolant must round like this formula: w = (t - t0)
          // / (t1 - t0), then v0 (1 - w) + v1 w.
          const double w = (t - keys[i1 - 1]) / (keys[i1] - keys[i1 - 1]);
          expected = values[(i1 - 1) * valueSize + i] * (1 - w) + values[i1 * valueSize + i] * w;
        }
        ASSERT_EQ(result[i], expected) << "t = " << t;
      }
      // Entries past valueSize are not the interpolant's.
      ASSERT_EQ(result[valueSize], -999.0);
    }
  }
}

TEST(InterpolantTest, DiscreteHoldsTheKeyAtOrBefore) {
  DiscreteInterpolant discrete(numbers({0, 1, 2}), numbers({0, 10, 20}), 1, buffer(1));
  // 1.99 holds the sample at key 1, and times before the start hold the first sample.
  EXPECT_EQ(discrete.evaluate(1.99)[0], 10);
  EXPECT_EQ(discrete.evaluate(2.5)[0], 20);
  EXPECT_EQ(discrete.evaluate(0)[0], 0);
  EXPECT_EQ(discrete.evaluate(-4)[0], 0);

  terravox_test::KeyRandom random(63);
  for (int track = 0; track < 100; ++track) {
    const size_t n = 1 + random.index(20);
    const std::vector<double> keys = random.keys(n);
    const std::vector<double> values = random.values(n * 3);
    DiscreteInterpolant interpolant(numbers(keys), numbers(values), 3, buffer(3));
    for (double t : random.times(keys, 100)) {
      const size_t key = upperBound(keys, t);
      // Past the end the upper bound is n, so key - 1 is the last sample, which matches holding.
      const size_t sample = key == 0 ? 0 : key - 1;
      ASSERT_EQ(interpolant.evaluate(t),
                std::vector<double>(values.begin() + 3 * sample, values.begin() + 3 * sample + 3));
    }
  }
}

TEST(InterpolantTest, QuaternionLinearTakesTheShorterArc) {
  // (0, 0, s, c) is a quarter turn about z, so halfway is an eighth turn with z = sin(pi/8) and w
  // = cos(pi/8).
  const double s = std::sin(M_PI / 4), c = std::cos(M_PI / 4);
  QuaternionLinearInterpolant quaternion(numbers({0, 1}), numbers({0, 0, 0, 1, 0, 0, s, c}), 4, buffer(4));
  const std::vector<double>& half = quaternion.evaluate(0.5);
  EXPECT_NEAR(half[0], 0, 1e-15);
  EXPECT_NEAR(half[1], 0, 1e-15);
  EXPECT_NEAR(half[2], std::sin(M_PI / 8), 1e-15);
  EXPECT_NEAR(half[3], std::cos(M_PI / 8), 1e-15);
  // At the last key the stored sample is returned exactly.
  EXPECT_EQ(quaternion.evaluate(1), (std::vector<double>{0, 0, s, c}));
  // The same rotation written with opposite signs still turns the short way.
  QuaternionLinearInterpolant flipped(numbers({0, 1}), numbers({0, 0, 0, 1, 0, 0, -s, -c}), 4, buffer(4));
  EXPECT_NEAR(flipped.evaluate(0.5)[2], std::sin(M_PI / 8), 1e-15);
  EXPECT_NEAR(flipped.evaluate(0.5)[3], std::cos(M_PI / 8), 1e-15);
}

TEST(InterpolantTest, SharedAndReplacedResultBuffers) {
  auto shared = buffer(3);
  LinearInterpolant a(numbers({0, 1}), numbers({0, 10}), 1, shared);
  LinearInterpolant b(numbers({0, 1}), numbers({5, 5}), 1, nullptr);
  // A null buffer is only refused when evaluate runs.
  EXPECT_THROW(b.evaluate(0.5), std::runtime_error);
  b.resultBuffer = shared;
  a.evaluate(0.5);
  // a writes 5 into the shared buffer, and after the reset b writes its own 5 there; index 1 keeps
  // the -999 filler.
  EXPECT_EQ((*shared)[0], 5);
  (*shared)[0] = 0;
  b.evaluate(0.5);
  EXPECT_EQ((*shared)[0], 5);
  EXPECT_EQ((*shared)[1], -999.0);

  b.resultBuffer = std::make_shared<std::vector<double>>();
  // An empty buffer is too small for one component.
  EXPECT_THROW(b.evaluate(0.5), std::out_of_range);
}

TEST(InterpolantTest, BadListsAreRefused) {
  EXPECT_THROW(LinearInterpolant(numbers({}), numbers({}), 1, buffer(1)), std::invalid_argument);
  EXPECT_THROW(LinearInterpolant(nullptr, numbers({1}), 1, buffer(1)), std::invalid_argument);
  EXPECT_THROW(LinearInterpolant(numbers({1}), nullptr, 1, buffer(1)), std::invalid_argument);
  // Two keys with valueSize 2 need 4 values, but 3 are given.
  EXPECT_THROW(LinearInterpolant(numbers({0, 1}), numbers({1, 2, 3}), 2, buffer(2)), std::out_of_range);

  LinearInterpolant linear(numbers({0, 1}), numbers({1, 2}), 1, buffer(1));
  // There are only samples 0 and 1.
  EXPECT_THROW(linear.copySampleValue(2), std::out_of_range);
  EXPECT_EQ(linear.copySampleValue(1)[0], 2);

  // Lists that shrink behind the interpolant's back are caught, not read past.
  auto keys = std::make_shared<std::vector<double>>(std::vector<double>{0, 1, 2, 3});
  auto values = std::make_shared<std::vector<double>>(std::vector<double>{0, 1, 2, 3});
  LinearInterpolant shrinking(keys, values, 1, buffer(1));
  EXPECT_EQ(shrinking.evaluate(2.5)[0], 2.5);
  values->resize(2);
  // With the values cut to two entries, the samples needed at 2.5 are gone.
  EXPECT_THROW(shrinking.evaluate(2.5), std::out_of_range);
  keys->resize(2);
  // With the keys cut to {0, 1}, 2.5 is past the end: the last sample, 1, is returned with index n
  // = 2.
  EXPECT_EQ(shrinking.evaluate(2.5)[0], 1);
  EXPECT_EQ(shrinking.cachedIndex(), 2u);
  keys->clear();
  // Empty keys are refused on evaluate as they are at construction.
  EXPECT_THROW(shrinking.evaluate(0.5), std::invalid_argument);
}

TEST(InterpolantTest, NaNTimeStaysInsideTheLists) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LinearInterpolant linear(numbers({0, 1, 2, 3, 4, 5}), numbers({0, 1, 2, 3, 4, 5}), 1, buffer(1));
  // NaN compares false with every key; mixed with jumps, the only check is that the cache stays
  // within 0 to n = 6.
  for (double t : {4.5, nan, 0.5, nan, 10.0, nan, -1.0, nan}) linear.evaluate(t);
  EXPECT_LE(linear.cachedIndex(), 6u);
}

}  // namespace
}  // namespace terravox::engine
