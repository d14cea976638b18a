/*
 * Tests for Color construction from no argument, null, hex, components, another Color or an
 * untyped platform::Value. They check that set rejects other value kinds with a fixed message and
 * leaves the colour unchanged. They also cover hex conversion in both directions, including its
 * truncation and overlapping bits, plus arithmetic and array conversion with bounds checks.
 */
#include "terravox/engine/math/Color.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace terravox::engine {
namespace {

void expectColor(const Color& c, double r, double g, double b) {
  EXPECT_EQ(c.r, r);
  EXPECT_EQ(c.g, g);
  EXPECT_EQ(c.b, b);
}

TEST(ColorTest, Construction) {
  // The default colour is white, and a null argument behaves like no argument.
  expectColor(Color(), 1, 1, 1);
  expectColor(Color(nullptr), 1, 1, 1);
  // 0x80 is 128, so green is 128 / 255.
  expectColor(Color(0xff8000), 1.0, 128.0 / 255, 0.0);
  expectColor(Color::fromHex(0), 0, 0, 0);
  expectColor(Color(1, 0.5, 0.25), 1.0, 0.5, 0.25);
  expectColor(Color(Color(0.1, 0.2, 0.3)), 0.1, 0.2, 0.3);
  expectColor(Color(platform::Value(0x0000ff)), 0, 0, 1);
}

TEST(ColorTest, SetRejectsOtherKindsAndChangesNothing) {
  const struct {
    platform::Value value;
    std::string message;
  } cases[] = {
      {0.5, " Color set use not support type double value: 0.5 "},
      {"red", " Color set use not support type String value: red "},
      {true, " Color set use not support type bool value: true "},
  };
  for (const auto& c : cases) {
    Color color(0.1, 0.2, 0.3);
    try {
      color.set(c.value);
      // Reaching this line means set did not throw.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    // After the throw all three components keep their earlier values.
    expectColor(color, 0.1, 0.2, 0.3);
  }
  EXPECT_THROW(Color(platform::Value(0.5)), std::invalid_argument);
  Color color(0.1, 0.2, 0.3);
  // Null is accepted by set and changes nothing.
  expectColor(color.set(nullptr), 0.1, 0.2, 0.3);
  expectColor(color.set(0x00ff00), 0, 1, 0);
  expectColor(color.set(Color(0.5, 0.5, 0.5)), 0.5, 0.5, 0.5);

  // A colour handed over untyped is copied too, not kept.
  const auto shared = std::make_shared<Color>(0.25, 0.5, 0.75);
  expectColor(color.set(platform::Value(shared)), 0.25, 0.5, 0.75);
  shared->r = 1;
  EXPECT_EQ(color.r, 0.25);
  // Constructing from the shared colour reads its current values, so r is now 1.
  expectColor(Color(platform::Value(shared)), 1, 0.5, 0.75);
}

TEST(ColorTest, SetHexIgnoresBitsAboveTheColour) {
  // Bits above the low 24 are dropped: 0x1000000 gives black, and -1, with every bit set, gives
  // white.
  expectColor(Color().setHex(0x1000000), 0, 0, 0);
  expectColor(Color().setHex(-1), 1, 1, 1);
  expectColor(Color().setHex(0x808080), 128.0 / 255, 128.0 / 255, 128.0 / 255);
}

// For (1, 1.5, 0), red gives 0xFF0000 and green truncates 382.5 to 382, giving 0x17E00. Their
// overlapping bit 16 cancels under exclusive or, which yields 0xFE7E00. A negative component
// truncates toward zero: -0.1 gives -25.
TEST(ColorTest, GetHexTruncatesAndCombinesWithExclusiveOr) {
  const struct {
    Color color;
    int64_t hex;
  } cases[] = {
      {Color(0.5, 0.5, 0.5), 0x7F7F7F}, {Color(1.0, 1.0, 1.0), 0xFFFFFF}, {Color(2.0, 1.0, 1.0), 0x1FEFFFF},
      {Color(1, 1.5, 0), 0xFE7E00},     {Color(-0.1, 0, 0), -25 * 65536}, {Color(0, 0, -0.1), -25},
  };
  for (const auto& c : cases) EXPECT_EQ(c.color.getHex(), c.hex) << c.color.r << " " << c.color.g << " " << c.color.b;
  // toJSON returns the hex integer, here 0xFFFFFF for white.
  EXPECT_EQ(Color().toJSON(), 16777215);
  // Components that overflow the integer range still give a defined value.
  EXPECT_EQ(Color(1e300, 0, 0).getHex(), static_cast<int64_t>(static_cast<uint64_t>(INT64_MAX) << 16));
  // NaN and infinity are rejected by both getHex and toJSON.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(Color(bad, 0, 0).getHex(), std::invalid_argument);
    EXPECT_THROW(Color(0, 0, bad).toJSON(), std::invalid_argument);
  }
}

TEST(ColorTest, HexRoundTripsForEveryColour) {
  Color color;
  int64_t mismatches = 0;
  // All 2^24 values are checked, with mismatches counted instead of failing per value so the
  // output stays short.
  for (int64_t hex = 0; hex <= 0xFFFFFF; ++hex) {
    if (color.setHex(hex).getHex() != hex) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ColorTest, ArithmeticAndLists) {
  // The sum is (1.5, 0.5, 1), which doubles to (3, 1, 2).
  expectColor(Color(0.5, 0.25, 1).add(Color(1, 0.25, 0)).multiplyScalar(2), 3, 1, 2);
  EXPECT_EQ(Color(0.1, 0.2, 0.3).toArray(), (std::vector<double>{0.1, 0.2, 0.3}));
  std::vector<double> list{9, 9, 9, 9};
  // Offset 1 writes indices 1 to 3 and leaves index 0 alone.
  Color(0.1, 0.2, 0.3).toArray(list, 1);
  EXPECT_EQ(list, (std::vector<double>{9, 0.1, 0.2, 0.3}));
  // Offset 2 would need index 4. The call throws instead of growing the list.
  EXPECT_THROW(Color().toArray(list, 2), std::out_of_range);
  EXPECT_EQ(list.size(), 4u);
  Color partial(0, 0, 0);
  const std::vector<double> two{0.5, 0.25};
  // The two values are written to r and g before the missing third value throws, so b stays 0.
  EXPECT_THROW(partial.fromArray(two), std::out_of_range);
  expectColor(partial, 0.5, 0.25, 0);
  const std::array<float, 3> floats{0.5f, 1, 0};
  // Float arrays are accepted as well as double arrays.
  expectColor(Color().fromArray(floats), 0.5, 1, 0);
}

}  // namespace
}  // namespace terravox::engine
