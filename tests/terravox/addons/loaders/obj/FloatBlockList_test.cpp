#include "terravox/addons/loaders/detail/FloatBlockList.h"

#include <gtest/gtest.h>

#include <vector>

namespace terravox::addons::detail {
namespace {

std::vector<float> valuesOf(const terravox_gl::Float32Array& array) {
  return std::vector<float>(array.span().begin(), array.span().end());
}

// The list hands its own block to the array: of the expected size when the count was right, moved to a larger
// block with every value kept when it fell short, cut to the values when it was far too high.
TEST(FloatBlockListTest, TheArrayTakesTheBlockTheValuesWereWrittenTo) {
  struct Case {
    const char* name;
    size_t expected;
    size_t written;
    size_t blockValues;
  };
  const std::vector<Case> cases = {
      {"the expected count", 30000, 30000, 30000},
      {"more than expected", 9, 20000, 24576},
      {"nothing expected", 0, 5000, 6144},
      {"far fewer than expected", 100000, 300, 300},
      {"nothing written", 500, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloatBlockList list;
    list.expect(c.expected);
    std::vector<float> values;
    for (size_t i = 0; i + 3 <= c.written; i += 3) {
      const float triple[3] = {float(i), float(i) + 0.5f, -float(i)};
      list.append(triple);
      values.insert(values.end(), triple, triple + 3);
    }
    if (values.size() < c.written) {
      const std::vector<float> rest(c.written - values.size(), 7.0f);
      list.append(rest.data(), rest.size());
      values.insert(values.end(), rest.begin(), rest.end());
    }
    const terravox_gl::Float32Array array = list.release();
    EXPECT_EQ(valuesOf(array), values);
    if (c.blockValues != 0) {
      EXPECT_EQ(array.block()->byteLength(), c.blockValues * sizeof(float));
    }
    EXPECT_TRUE(list.empty()) << "the list starts over after handing its block on";
  }
}

}  // namespace
}  // namespace terravox::addons::detail
