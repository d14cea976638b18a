#include "terravox/engine/math/interpolants/CubicInterpolant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "support/InterpolantTestSupport.h"

namespace terravox::engine {
namespace {

using terravox_test::buffer;
using terravox_test::numbers;
using terravox_test::upperBound;

constexpr int zeroCurvature = Interpolant::ZeroCurvatureEnding;
constexpr int zeroSlope = Interpolant::ZeroSlopeEnding;
constexpr int wrapAround = Interpolant::WrapAroundEnding;

std::shared_ptr<const Interpolant::Settings> endings(int start, int end) {
  return std::make_shared<const Interpolant::Settings>(Interpolant::Settings{start, end});
}

// The curve in Hermite form, built from what each tangent should be: the mean of the slopes of the two key gaps
// on either side of a key. Where a side has no key, the ending decides: zero curvature takes the interval's own
// slope (a neighbour on the straight line through the interval), zero slope a flat tangent, wrap around the gap
// at the other end of the list. A neighbour at the same time as the key is a jump and counts as missing, with
// zero curvature.
class HermiteReference {
 public:
  HermiteReference(std::vector<double> keys, std::vector<double> values, size_t valueSize, int start, int end)
      : keys_(std::move(keys)), values_(std::move(values)), valueSize_(valueSize), start_(start), end_(end) {}

  double at(double t, size_t component) const {
    const size_t n = keys_.size();
    const size_t i1 = upperBound(keys_, t);
    if (i1 == 0) return sample(0, component);
    if (i1 == n) return sample(n - 1, component);
    const double t0 = keys_[i1 - 1], t1 = keys_[i1];
    const double p0 = sample(i1 - 1, component), p1 = sample(i1, component);
    const double dt = t1 - t0, slope = (p1 - p0) / dt;

    double slopeBefore = slope;
    if (i1 >= 2 && t0 > keys_[i1 - 2]) {
      slopeBefore = (p0 - sample(i1 - 2, component)) / (t0 - keys_[i1 - 2]);
    } else if (i1 == 1 && start_ == zeroSlope) {
      slopeBefore = -slope;
    } else if (i1 == 1 && start_ == wrapAround && keys_[n - 1] > keys_[n - 2]) {
      slopeBefore = (p0 - sample(n - 2, component)) / (keys_[n - 1] - keys_[n - 2]);
    }
    double slopeAfter = slope;
    if (i1 + 1 < n && keys_[i1 + 1] > t1) {
      slopeAfter = (sample(i1 + 1, component) - p1) / (keys_[i1 + 1] - t1);
    } else if (i1 + 1 == n && end_ == zeroSlope) {
      slopeAfter = -slope;
    } else if (i1 + 1 == n && end_ == wrapAround && keys_[1] > keys_[0]) {
      slopeAfter = (sample(1, component) - p1) / (keys_[1] - keys_[0]);
    }
    const double m0 = 0.5 * (slope + slopeBefore) * dt;
    const double m1 = 0.5 * (slope + slopeAfter) * dt;
    const double s = (t - t0) / dt, s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1;
  }

 private:
  double sample(size_t key, size_t component) const { return values_[key * valueSize_ + component]; }

  std::vector<double> keys_, values_;
  size_t valueSize_;
  int start_, end_;
};

TEST(CubicInterpolantTest, EvenKeysGiveCatmullRom) {
  const std::vector<double> values{0, 1, 4, 9, 16};
  CubicInterpolant cubic(numbers({0, 1, 2, 3, 4}), numbers(values), 1, buffer(1));
  EXPECT_EQ(cubic.settings->endingStart, zeroCurvature);
  EXPECT_EQ(cubic.settings->endingEnd, zeroCurvature);
  EXPECT_EQ(cubic.evaluate(1)[0], 1);
  // Tangents (4 - 0) / 2 and (9 - 1) / 2: the parabola's own, so the curve is the parabola.
  EXPECT_NEAR(cubic.evaluate(1.5)[0], 2.25, 1e-15);
  EXPECT_NEAR(cubic.evaluate(1.999999999)[0], 4, 1e-8);
  EXPECT_EQ(cubic.evaluate(2)[0], 4);
  EXPECT_EQ(cubic.evaluate(4)[0], 16);
  EXPECT_EQ(cubic.evaluate(-1)[0], 0);
}

// Every key's sample is met exactly, from the interval that starts there, for every ending.
TEST(CubicInterpolantTest, PassesThroughEveryKey) {
  terravox_test::KeyRandom random(71);
  for (int start : {zeroCurvature, zeroSlope, wrapAround}) {
    for (int end : {zeroCurvature, zeroSlope, wrapAround}) {
      const std::vector<double> keys = random.keys(2 + random.index(10));
      const std::vector<double> values = random.values(keys.size() * 2);
      CubicInterpolant cubic(numbers(keys), numbers(values), 2, buffer(2));
      cubic.settings = endings(start, end);
      for (size_t i = keys.size(); i-- > 0;) {
        const size_t last = upperBound(keys, keys[i]) - 1;
        EXPECT_EQ(cubic.evaluate(keys[i]),
                  std::vector<double>(values.begin() + 2 * last, values.begin() + 2 * last + 2));
      }
    }
  }
}

TEST(CubicInterpolantTest, MatchesHermiteReference) {
  terravox_test::KeyRandom random(72);
  const int modes[] = {zeroCurvature, zeroSlope, wrapAround};
  for (int track = 0; track < 300; ++track) {
    const size_t n = 1 + random.index(track < 30 ? 3 : 25), valueSize = 1 + random.index(3);
    const int start = modes[random.index(3)], end = modes[random.index(3)];
    const std::vector<double> keys = random.keys(n);
    const std::vector<double> values = random.values(n * valueSize);
    CubicInterpolant cubic(numbers(keys), numbers(values), valueSize, buffer(valueSize));
    cubic.settings = endings(start, end);
    const HermiteReference reference(keys, values, valueSize, start, end);
    for (double t : random.times(keys, 100)) {
      const std::vector<double>& result = cubic.evaluate(t);
      for (size_t i = 0; i < valueSize; ++i) {
        ASSERT_TRUE(std::isfinite(result[i])) << "t = " << t;
        ASSERT_NEAR(result[i], reference.at(t, i), 1e-9 * (1 + std::fabs(result[i])))
            << "track " << track << ", t = " << t << ", endings " << start << " " << end;
      }
    }
  }
}

// The curve leaves the first key and reaches the last one flat with zero slope, along the interval's straight
// line with zero curvature, and as a closed loop with wrap around.
TEST(CubicInterpolantTest, EndingsShapeTheEnds) {
  const std::vector<double> keys{0, 1, 2, 3}, values{0, 2, 3, 0};
  auto slopeAt = [&](int start, int end, double t) {
    CubicInterpolant cubic(numbers(keys), numbers(values), 1, buffer(1));
    cubic.settings = endings(start, end);
    const double h = 1e-7;
    return (cubic.evaluate(t + h)[0] - cubic.evaluate(t)[0]) / h;
  };
  EXPECT_NEAR(slopeAt(zeroSlope, zeroSlope, 0), 0, 1e-5);
  EXPECT_NEAR(slopeAt(zeroSlope, zeroSlope, 3 - 2e-7), 0, 1e-5);
  EXPECT_NEAR(slopeAt(zeroCurvature, zeroCurvature, 0), 2, 1e-5);
  EXPECT_NEAR(slopeAt(zeroCurvature, zeroCurvature, 3 - 2e-7), -3, 1e-5);
  // Wrapped, the slope at the first key is the mean of the last gap's (-3) and the first gap's (2).
  EXPECT_NEAR(slopeAt(wrapAround, wrapAround, 0), -0.5, 1e-5);
  EXPECT_NEAR(slopeAt(wrapAround, wrapAround, 3 - 2e-7), -0.5, 1e-5);
}

// Equal neighbouring key times (a jump in the track) never divide by zero.
TEST(CubicInterpolantTest, JumpsStayFinite) {
  CubicInterpolant cubic(numbers({0, 1, 1, 2, 2, 3}), numbers({0, 1, 5, 6, -1, 0}), 1, buffer(1));
  for (double t = -0.5; t < 3.5; t += 0.125) {
    EXPECT_TRUE(std::isfinite(cubic.evaluate(t)[0])) << t;
  }
  EXPECT_EQ(cubic.evaluate(1)[0], 5);
  EXPECT_EQ(cubic.evaluate(2)[0], -1);
  // With zero curvature at both sides of the interval [1, 2) the curve is the straight line.
  EXPECT_NEAR(cubic.evaluate(1.5)[0], 5.5, 1e-15);
}

}  // namespace
}  // namespace terravox::engine
