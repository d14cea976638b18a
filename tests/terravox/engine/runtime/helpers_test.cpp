/*
 * Tests list helpers that take int64 indices and counts: listSetter writes past the end by padding
 * with zeros, unshift prepends and returns the new length, slice copies a prefix with negative
 * ends counted from the back, and splice removes a range in place and returns the same list.
 * Negative or out-of-range arguments throw std::out_of_range and leave the list unchanged.
 */
#include "terravox/engine/helpers.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Value.h"
#include "terravox/engine/extensions/ListExtension.h"

namespace terravox::engine {
namespace {

using Strings = std::vector<std::string>;

TEST(ListOperations, ListSetterReplacesAppendsAndFillsGapsWithZero) {
  struct Case {
    int64_t index;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {0, {9, 2}},
      {1, {1, 9}},
      {2, {1, 2, 9}},
      {4, {1, 2, 0, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::vector<double> list{1, 2};
    // For index 4 on {1, 2}, slots 2 and 3 are filled with 0 and 9 lands at 4.
    listSetter(list, c.index, 9.0);
    EXPECT_EQ(list, c.expected);
  }

  // In a list of dynamic values the gaps hold the integer 0, not null.
  platform::ValueList values{"a"};
  listSetter(values, 3, platform::Value("x"));
  EXPECT_EQ(platform::Value(values).toString(), "[a, 0, 0, x]");
  EXPECT_TRUE(values[1].isInt());

  std::vector<int> list{1};
  // A negative index throws instead of counting from the back, and the list keeps its one element.
  EXPECT_THROW(listSetter(list, -1, 5), std::out_of_range);
  EXPECT_EQ(list, std::vector<int>{1});
}

TEST(ListOperations, Unshift) {
  Strings list{"b"};
  // Returns the new length, 2.
  EXPECT_EQ(unshift(list, std::string("a")), 2u);
  EXPECT_EQ(list, (Strings{"a", "b"}));
}

TEST(ListOperations, SliceMakesANewListUpToTheEnd) {
  const Strings list{"a", "b", "c"};
  Strings copy = slice(list);
  EXPECT_EQ(copy, list);
  copy[0] = "changed";
  EXPECT_EQ(list[0], "a");

  struct Case {
    int64_t end;
    Strings expected;
  };
  // A negative end counts from the back: -1 on three elements ends at 2, giving {a, b}, and -3
  // ends at 0, giving an empty list.
  const Case cases[] = {
      {3, {"a", "b", "c"}}, {2, {"a", "b"}}, {0, {}}, {-1, {"a", "b"}}, {-3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    EXPECT_EQ(slice(list, c.end), c.expected);
  }
  // Ends past the size in either direction throw, int64 min included.
  for (int64_t end : {int64_t{4}, int64_t{-4}, std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(end);
    EXPECT_THROW(slice(list, end), std::out_of_range);
  }
}

TEST(ListOperations, SpliceRemovesARangeAndReturnsTheSameList) {
  struct Case {
    Strings list;
    int64_t start;
    int64_t count;
    Strings expected;
  };
  // A start equal to the size removes nothing, and a count larger than what remains, up to int64
  // max, is cut off at the end.
  const Case cases[] = {
      {{"a", "b", "c", "d"}, 1, 2, {"a", "d"}},
      {{"a", "b"}, 1, 5, {"a"}},
      {{"a", "b"}, 2, 1, {"a", "b"}},
      {{"a", "b"}, 0, 0, {"a", "b"}},
      {{"a", "b"}, 1, std::numeric_limits<int64_t>::max(), {"a"}},
  };
  // Each case is copied so splice edits the copy, and the returned reference can be compared with
  // that copy's address.
  for (Case c : cases) {
    SCOPED_TRACE(c.start);
    Strings& result = splice(c.list, c.start, c.count);
    EXPECT_EQ(&result, &c.list);
    EXPECT_EQ(c.list, c.expected);
  }

  Strings list{"a", "b"};
  EXPECT_THROW(splice(list, 3, 1), std::out_of_range);
  EXPECT_THROW(splice(list, -1, 1), std::out_of_range);
  // A negative count throws rather than being read as zero.
  EXPECT_THROW(splice(list, 0, -1), std::out_of_range);
  EXPECT_EQ(list, (Strings{"a", "b"}));
}

TEST(ListOperations, ListExtensionSpliceRemovesOneElementByDefault) {
  Strings list{"a", "b", "c"};
  // Without a count, one element is removed at start.
  Strings& result = ListExtension::splice(list, 0);
  EXPECT_EQ(&result, &list);
  EXPECT_EQ(list, (Strings{"b", "c"}));
  ListExtension::splice(list, 0, 5);
  EXPECT_TRUE(list.empty());
  // Start 1 on the now empty list is past its end.
  EXPECT_THROW(ListExtension::splice(list, 1), std::out_of_range);
}

}  // namespace
}  // namespace terravox::engine
