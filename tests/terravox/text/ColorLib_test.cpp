/*
 * Checks two colour parsers. colorFromText sums a name's UTF-16 code units, each weighted by its
 * 1-based position, and picks a palette entry from that sum. colorFromHexString turns hex digits
 * into a new colour object with channels scaled to 0..1. Both reject malformed input with
 * std::invalid_argument.
 */
#include "terravox/ColorLib.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace terravox {
namespace {

TEST(ColorLibTest, NamesPickTheirPaletteColourByWeightedCodeUnits) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t colour;
  };
  // The weighted sum modulo 9 selects the entry: 293 and 104 both leave 5, 45402 leaves 6, 169021
  // leaves 1, and 0 and 5490 leave 0.
  const std::vector<Case> cases = {
      {"empty is yellow", "", 0xFFFFEB3B},
      {"ab: 97 + 98 x 2 = 293, orange", "ab", 0xFFFF9800},
      {"h: 104 = 293 - 21 x 9, orange too", "h", 0xFFFF9800},
      {"Hangul and a letter: 45208 + 97 x 2, the faint white", "\uB098a", 0x61FFFFFF},
      {"outside the BMP counts two surrogates: 0xD83D + 0xDE00 x 2, red", "\U0001F600", 0xFFF44336},
      {"nine z: 122 x 45, a multiple of 9, yellow", "zzzzzzzzz", 0xFFFFEB3B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColorLib::colorFromText(c.text), c.colour);
  }
  EXPECT_EQ(ColorLib::palette[6] >> 24, 97u);
  // A lead byte with no continuation byte is not valid UTF-8, so the call throws instead of
  // summing.
  EXPECT_THROW(ColorLib::colorFromText("ab\xC3"), std::invalid_argument);
}

TEST(ColorLibTest, HexStringsBecomeEngineColours) {
  struct Case {
    const char* text;
    double r, g, b;
  };
  const std::vector<Case> cases = {
      {"#ff8000", 1, 128 / 255.0, 0},  {"ff8000", 1, 128 / 255.0, 0}, {"#FF#80#00", 1, 128 / 255.0, 0},
      {"#1ff8000", 1, 128 / 255.0, 0}, {"#000001", 0, 0, 1 / 255.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto colour = ColorLib::colorFromHexString(c.text);
    EXPECT_DOUBLE_EQ(colour->r, c.r);
    EXPECT_DOUBLE_EQ(colour->g, c.g);
    EXPECT_DOUBLE_EQ(colour->b, c.b);
  }
  EXPECT_NE(ColorLib::colorFromHexString("#ff8000"), ColorLib::colorFromHexString("#ff8000"))
      << "a new colour each time";
  // A lone #, signs, spaces, a 0x prefix and seventeen digits are all refused.
  for (const char* bad : {"#zz", "#", "", "-ff", "+ff", "ff 00", "0xff", "#11112222333344445"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ColorLib::colorFromHexString(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace terravox
