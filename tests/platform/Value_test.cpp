/*
 * Tests Value, the dynamic value type: number formatting, kind checks and readers, ordered maps
 * that copy deeply, JSON parsing with a depth limit, typed shared object handles and checked list
 * indexing. Kinds stay apart, yet comparison counts an int and an equal double as equal. A string
 * never equals a number.
 */
#include "platform/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

TEST(FormatDouble, MatchesTheGameNumberTexts) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-3.0, "-3.0"},
      {0.1, "0.1"},
      {0.10000000149011612, "0.10000000149011612"},
      {119.99999999999999, "119.99999999999999"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {123.456, "123.456"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  // The cases pin down where exponent form starts: 1e20 prints in full but 1e21 does not, and
  // 0.000001 stays plain while 1.5e-7 does not. Whole numbers keep ".0", the sign of zero is kept,
  // and the digits shown are enough to give back the same double.
  for (const auto& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.text;
}

TEST(Value, KindsAndReaders) {
  EXPECT_TRUE(Value().isNull());
  EXPECT_TRUE(Value(3).isInt());
  EXPECT_TRUE(Value(3.0).isDouble());
  EXPECT_EQ(Value(3).asDouble(), 3.0);
  // asInt throws on 3.5 instead of truncating it, and asBool throws on a string instead of
  // converting it.
  EXPECT_THROW(Value(3.5).asInt(), ValueError);
  EXPECT_THROW(Value("x").asBool(), ValueError);
  EXPECT_EQ(Value(3), Value(3.0));
  EXPECT_NE(Value("3"), Value(3));
}

TEST(Value, MapsKeepInsertionOrderAndCopyDeeply) {
  Value options;
  // options starts null, and indexing it by a string turns it into a map.
  options["width"] = 1440;
  options["height"] = 900;
  options["antialias"] = true;
  // Assigning to an existing key changes its value in place, so "width" stays first in the key
  // order.
  options["width"] = 1024;  // replacing keeps the position
  EXPECT_EQ(options.asMap().keys(), (std::vector<std::string>{"width", "height", "antialias"}));

  Value copy = options;
  // Writing to the copy leaves the original's "height" at 900, so copying a Value duplicates its
  // map instead of sharing it.
  copy["height"] = 1;
  EXPECT_EQ(options.at("height").asInt(), 900);
  // get answers null for a missing key, while at throws ValueError.
  EXPECT_TRUE(options.get("missing").isNull());
  EXPECT_THROW(options.at("missing"), ValueError);
}

TEST(Value, LargeMapsFindEveryKeyAfterErase) {
  // Built by appending: g++ 12 misreads "k" + std::string as an overlapping copy and warns.
  const auto key = [](int i) {
    std::string text = "k";
    text += std::to_string(i);
    return text;
  };
  ValueMap map;
  // A hundred keys and then erasing one from the middle check that every other key can still be
  // found after the erase.
  for (int i = 0; i < 100; ++i) map.set(key(i), i);
  EXPECT_TRUE(map.erase("k10"));
  EXPECT_FALSE(map.contains("k10"));
  for (int i = 0; i < 100; ++i) {
    if (i == 10) continue;
    ASSERT_NE(map.find(key(i)), nullptr) << i;
    EXPECT_EQ(map.at(key(i)).asInt(), i);
  }
}

TEST(Value, JsonRoundTripKeepsKindsAndOrder) {
  // The keys are not in alphabetical order, which shows the parse keeps document order. "y":1.0
  // shows that a number written with a fraction stays a double even when whole.
  const std::string text = R"({"z":1,"a":[true,null,2.5,"s"],"m":{"y":1.0,"b":-7}})";
  const Value value = Value::fromJson(text);
  EXPECT_TRUE(value.at("z").isInt());
  EXPECT_TRUE(value.at("m").at("y").isDouble());
  EXPECT_EQ(value.asMap().keys(), (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(Value::fromJson(value.toJson()), value);
  EXPECT_THROW(Value::fromJson("{"), ValueError);
  // toString is a display form, not JSON: strings and keys go unquoted, and doubles keep ".0".
  EXPECT_EQ(value.toString(), "{z: 1, a: [true, null, 2.5, s], m: {y: 1.0, b: -7}}");
}

TEST(Value, JsonNestedTooDeeplyIsRejectedInsteadOfExhaustingTheStack) {
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const Value deepest = Value::fromJson(nested(512));
  const Value* level = &deepest;
  // Walks 511 levels down from the outermost list to reach the innermost one, which must be empty.
  // So 512 levels parse, while 513 throw.
  for (int depth = 1; depth < 512; ++depth) level = &level->asList().at(0);
  EXPECT_EQ(*level, Value(ValueList{}));
  EXPECT_THROW(Value::fromJson(nested(513)), ValueError);
  EXPECT_THROW(Value::fromJson(nested(50000)), ValueError);
  // Depth counts through maps too: the object adds one level above 600 lists.
  EXPECT_THROW(Value::fromJson("{\"a\":" + nested(600) + "}"), ValueError);
  // JSON from outside the program is held to a smaller depth.
  EXPECT_EQ(Value::fromJson(nested(32), 32).size(), 1u);
  EXPECT_THROW(Value::fromJson(nested(33), 32), ValueError);
}

struct Thing : DynamicObject {
  int n = 4;
};
struct Other : DynamicObject {};

TEST(Value, ObjectHandlesAreSharedAndTyped) {
  auto thing = std::make_shared<Thing>();
  Value value(thing);
  Value copy = value;
  EXPECT_EQ(copy.asObject<Thing>().get(), thing.get());
  // asObject of a type the object is not gives a null pointer rather than throwing.
  EXPECT_EQ(copy.asObject<Other>(), nullptr);
  // An empty shared pointer makes a null Value, not an object handle.
  EXPECT_TRUE(Value(std::shared_ptr<Thing>()).isNull());
}

TEST(Value, ListIndexIsChecked) {
  Value list(ValueList{1, 2});
  EXPECT_EQ(list[1].asInt(), 2);
  // Index 2 of a two-element list throws ValueError instead of reading past the end.
  EXPECT_THROW(list[2], ValueError);
}

}  // namespace
}  // namespace platform
