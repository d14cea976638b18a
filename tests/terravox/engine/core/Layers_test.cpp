/*
 * Checks Layers as a 64-bit channel mask. A new mask starts with channel 0 set, and enable and
 * disable return the new mask. The test method is true when two masks share a bit. Channels of 64
 * and above leave the mask unchanged, and negative channels throw without changing it.
 */
#include "terravox/engine/core/Layers.h"

#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

namespace terravox::engine {
namespace {

TEST(Layers, EnableDisableAndTest) {
  Layers layers;
  EXPECT_EQ(layers.mask, 1u);
  // Enabling channel 3 adds bit 8 to the default bit 1, giving 9. Disabling channel 0 then leaves
  // 8.
  EXPECT_EQ(layers.enable(3), 9u);
  EXPECT_EQ(layers.disable(0), 8u);
  EXPECT_EQ(layers.mask, 8u);

  Layers defaults;
  EXPECT_FALSE(layers.test(defaults));
  layers.enable(0);
  EXPECT_TRUE(layers.test(defaults));
  EXPECT_TRUE(defaults.test(layers));

  EXPECT_EQ(layers.disableAll(), 0u);
  EXPECT_FALSE(layers.test(defaults));
  // An empty mask shares no bit, not even with itself.
  EXPECT_FALSE(layers.test(layers));
}

TEST(Layers, ChannelsAtAndBeyondTheTopBit) {
  constexpr uint64_t kTop = uint64_t{1} << 63;
  struct Case {
    int channel;
    uint64_t afterEnable;  // from the default mask 1
  };
  // Every channel from 64 up to 2^30 leaves the default mask at 1, with no wrap-around of the
  // shift.
  const Case cases[] = {
      {62, (uint64_t{1} << 62) | 1}, {63, kTop | 1}, {64, 1}, {65, 1}, {100, 1}, {1 << 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    Layers layers;
    EXPECT_EQ(layers.enable(c.channel), c.afterEnable);
    EXPECT_EQ(layers.disable(c.channel), 1u);
  }

  Layers all;
  for (int channel = 0; channel < 64; ++channel) all.enable(channel);
  EXPECT_EQ(all.mask, ~uint64_t{0});
  EXPECT_EQ(all.disable(63), ~kTop);
  EXPECT_EQ(all.disable(64), ~kTop);
}

TEST(Layers, NegativeChannelsAreArgumentErrors) {
  Layers layers;
  layers.enable(5);
  for (int channel : {-1, -64, -2147483647 - 1}) {
    SCOPED_TRACE(channel);
    EXPECT_THROW(layers.enable(channel), std::invalid_argument);
    EXPECT_THROW(layers.disable(channel), std::invalid_argument);
    // 33 is bit 5 (32) plus the default bit 0; each throw must leave it unchanged.
    EXPECT_EQ(layers.mask, 33u);
  }
}

}  // namespace
}  // namespace terravox::engine
