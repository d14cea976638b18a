#include "terravox/engine/utils.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace terravox::engine {
namespace {

// Compares by `value` only, so which of several equal elements was taken shows in `tag`.
struct Tagged {
  int value;
  char tag;
  bool operator>(const Tagged& other) const { return value > other.value; }
};

TEST(ArrayMax, TakesTheFirstOfEqualGreatestElements) {
  const auto greatest = arrayMax(std::vector<Tagged>{{3, 'a'}, {7, 'b'}, {7, 'c'}, {1, 'd'}});
  ASSERT_TRUE(greatest.has_value());
  EXPECT_EQ(greatest->value, 7);
  EXPECT_EQ(greatest->tag, 'b');

  EXPECT_EQ(arrayMax(std::vector<int>{3, 7, 7, 1}), 7);
  EXPECT_EQ(arrayMax(std::vector<int>{65535, 65536, -1}), 65536);
  EXPECT_FALSE(arrayMax(std::vector<int>{}).has_value());
}

TEST(ArrayMax, UsesTheElementsOwnGreaterThan) {
  // NaN is never greater, so a later NaN is skipped and a leading NaN stays the maximum.
  EXPECT_EQ(arrayMax(std::vector<double>{1.0, NAN, 2.0}), 2.0);
  EXPECT_TRUE(std::isnan(*arrayMax(std::vector<double>{NAN, 5.0})));
}

}  // namespace
}  // namespace terravox::engine
