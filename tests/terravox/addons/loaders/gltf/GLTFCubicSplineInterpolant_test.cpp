/*
 * Tests the glTF cubic-spline interpolant. It takes key times, a flat sample list holding three
 * groups per key, a value size and a result buffer to write into. The first test checks one
 * Hermite segment with exact numbers, clamping outside the keys and the bounds of copySampleValue.
 * The random test checks each segment's end values and end slopes against the key data by finite
 * differences. The last test checks the constructor's rule on sample length.
 */
#include "terravox/addons/loaders/gltf/GLTFCubicSplineInterpolant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace terravox::addons {
namespace {

// Wraps the values in a shared const vector, the form the interpolant takes for both key times and
// samples.
std::shared_ptr<const std::vector<double>> numbers(std::vector<double> values) {
  return std::make_shared<const std::vector<double>>(std::move(values));
}

// Fills the buffer with -999 so a slot the interpolant never writes stays recognisable.
std::shared_ptr<std::vector<double>> buffer(size_t size) {
  return std::make_shared<std::vector<double>>(size, -999.0);
}

TEST(GLTFCubicSplineInterpolantTest, TwoKeys) {
  // Per key: in-tangent, value, out-tangent.
  const double p0 = 1, m0 = 4, p1 = 3, m1 = -2;
  // Key 0 is {100, p0, m0} and key 1 is {m1, p1, 200}. The outer tangents 100 and 200 lie outside
  // the only segment, so they must not affect any result.
  GLTFCubicSplineInterpolant spline(numbers({0, 1}), numbers({100, p0, m0, m1, p1, 200}), 1, buffer(1));
  EXPECT_EQ(spline.valueSize, 1u);
  // With s = 0.5 the Hermite weights are 0.5, 0.125, 0.5 and -0.125. The interval has length 1, so
  // the tangents need no scaling: 0.5·1 + 0.125·4 + 0.5·3 + 0.125·2 = 2.75.
  EXPECT_DOUBLE_EQ(spline.evaluate(0.5)[0], 0.5 * p0 + 0.125 * m0 + 0.5 * p1 - 0.125 * m1);
  EXPECT_EQ(spline.evaluate(-1)[0], p0);
  EXPECT_EQ(spline.evaluate(0)[0], p0);
  EXPECT_EQ(spline.evaluate(2)[0], p1);
  EXPECT_EQ(spline.evaluate(1)[0], p1);
  // Index 1 yields key 1's value group, not its in-tangent. Index 2 lies past the two keys and
  // throws.
  EXPECT_EQ(spline.copySampleValue(1)[0], p1);
  EXPECT_THROW(spline.copySampleValue(2), std::out_of_range);
}

// Between any two keys the curve starts and ends at their values with their out- and in-tangents as slopes
// (per unit of time), and before and after the keys holds the first and last value.
TEST(GLTFCubicSplineInterpolantTest, MeetsValuesAndTangentsOfRandomKeys) {
  std::mt19937 engine(81);
  auto uniform = [&engine](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine);
  };
  for (int track = 0; track < 100; ++track) {
    // Gives 1 to 8 keys. With one key there is no segment, and only the clamping checks run.
    const size_t n = 1 + engine() % 8, valueSize = 3;
    std::vector<double> keys{uniform(-2, 2)};
    while (keys.size() < n) keys.push_back(keys.back() + uniform(0.5, 2));
    std::vector<double> values(n * valueSize * 3);
    for (double& value : values) value = uniform(-5, 5);
    // The buffer is one slot longer than valueSize, so the check on resultBuffer->back() can catch
    // a write past the value.
    GLTFCubicSplineInterpolant spline(numbers(keys), numbers(values), valueSize, buffer(valueSize + 1));
    // Part 0 is the in-tangent, 1 the value and 2 the out-tangent. For example, key 2, part 1, i 0
    // gives index 2·9 + 1·3 + 0 = 21.
    auto group = [&](size_t key, size_t part, size_t i) { return values[key * valueSize * 3 + part * valueSize + i]; };

    for (size_t i = 0; i < valueSize; ++i) {
      EXPECT_EQ(spline.evaluate(keys[0] - 1)[i], group(0, 1, i));
      EXPECT_EQ(spline.evaluate(keys[n - 1] + 1)[i], group(n - 1, 1, i));
    }
    for (size_t key = 1; key < n; ++key) {
      // One-sided second-order differences and extrapolation; the curve is a cubic, so their error is of order h^2.
      const double t0 = keys[key - 1], t1 = keys[key], h = 1e-4;
      auto f = [&](double t, size_t i) { return spline.evaluate(t)[i]; };
      for (size_t i = 0; i < valueSize; ++i) {
        EXPECT_EQ(f(t0, i), group(key - 1, 1, i));
        // The forward difference (-3f(t0) + 4f(t0+h) - f(t0+2h)) / 2h estimates the slope at the
        // segment start, which must equal the earlier key's out-tangent.
        EXPECT_NEAR((-3 * f(t0, i) + 4 * f(t0 + h, i) - f(t0 + 2 * h, i)) / (2 * h), group(key - 1, 2, i), 1e-5);
        // Extrapolates f(t1) from three samples before t1, so the segment's end is measured from
        // its own side without evaluating exactly at the key.
        const double end = 3 * f(t1 - h, i) - 3 * f(t1 - 2 * h, i) + f(t1 - 3 * h, i);
        EXPECT_NEAR(end, group(key, 1, i), 1e-9);
        // This backward difference uses the exact key value in place of f(t1), and the result must
        // match the later key's in-tangent.
        EXPECT_NEAR((3 * group(key, 1, i) - 4 * f(t1 - h, i) + f(t1 - 2 * h, i)) / (2 * h), group(key, 0, i), 1e-5);
      }
      EXPECT_EQ(spline.resultBuffer->back(), -999.0);
    }
  }
}

TEST(GLTFCubicSplineInterpolantTest, NeedsThreeGroupsPerKey) {
  // Two keys at value size 1 need 2·3 = 6 numbers, so 5 throws.
  EXPECT_THROW(GLTFCubicSplineInterpolant(numbers({0, 1}), numbers({1, 2, 3, 4, 5}), 1, buffer(1)), std::out_of_range);
  EXPECT_NO_THROW(GLTFCubicSplineInterpolant(numbers({0, 1}), numbers({1, 2, 3, 4, 5, 6}), 1, buffer(1)));
}

}  // namespace
}  // namespace terravox::addons
