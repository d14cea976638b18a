/*
 * Tests Fog, which takes its colour as a hex integer, a shared Color or a Value holding an integer
 * and throws invalid_argument for anything else. It checks the JSON form and that clone shares the
 * Color object while copying near by value.
 */
#include "terravox/engine/scenes/Fog.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace terravox::engine {
namespace {

TEST(Fog, FromAHexColour) {
  // 13421772 is 0xCCCCCC, so each channel is 204 / 255 = 0.8.
  const Fog fog(13421772, 0.1, 0);
  EXPECT_EQ(fog.name, "");
  EXPECT_NEAR(fog.color->r, 0.8, 1e-15);
  EXPECT_NEAR(fog.color->g, 0.8, 1e-15);
  EXPECT_NEAR(fog.color->b, 0.8, 1e-15);
  EXPECT_EQ(fog.near, 0.1);
  // far was given as the integer 0 and keeps that kind, which is why the JSON prints 0 and not
  // 0.0.
  EXPECT_TRUE(fog.far.isInteger());
  EXPECT_EQ(platform::Value(fog.toJSON()).toJson(), R"({"type":"Fog","color":13421772,"near":0.1,"far":0})");
  // near 2.0 is written as 2.0, and the colour 0x102030 appears as its decimal 1056816.
  EXPECT_EQ(platform::Value(Fog(0x102030, 2.0, 30.5).toJSON()).toJson(),
            R"({"type":"Fog","color":1056816,"near":2.0,"far":30.5})");
}

TEST(Fog, KeepsAndSharesItsColourObject) {
  const auto color = std::make_shared<Color>(0.1, 0.2, 0.3);
  const Fog fog(color, 1.0, 100);
  EXPECT_EQ(fog.color, color);
  color->r = 1;
  EXPECT_EQ(fog.color->r, 1);

  // The clone points at the same Color, so colour edits show in both fogs, while its near is a
  // separate copy.
  const std::shared_ptr<Fog> clone = fog.clone();
  EXPECT_EQ(clone->color, fog.color);
  EXPECT_EQ(clone->near, 1.0);
  EXPECT_EQ(clone->far, Number(100));
  clone->color->g = 0.9;
  EXPECT_EQ(fog.color->g, 0.9);
  clone->near = 5;
  EXPECT_EQ(fog.near, 1.0);
}

TEST(Fog, OtherColourValuesAreRefused) {
  EXPECT_EQ(Fog(platform::Value(0xFF0000), 1.0, 2).color->r, 1);
  // A string, a non-integer number and an empty Value are all refused, and the message names the
  // refused type.
  for (const platform::Value& bad : {platform::Value("red"), platform::Value(0.5), platform::Value()}) {
    try {
      Fog fog(bad, 1.0, 2);
      ADD_FAILURE() << "no exception for " << bad.typeName();
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), " Fog color type: " + bad.typeName() + " is not support ... ");
    }
  }
  // A null Color pointer is refused too.
  EXPECT_THROW(Fog(std::shared_ptr<Color>(), 1.0, 2), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
