/*
 * Checks JsonNesting::depth and JsonNesting::within on a table of texts. Depth is the largest
 * number of open lists and objects, with brackets inside strings ignored and escapes honoured.
 * within must accept each text at its exact depth and, when that depth is above zero, refuse it
 * one level lower.
 */
#include "platform/JsonNesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(JsonNesting, CountsListsAndObjectsButNotBracketsInsideStrings) {
  struct Case {
    const char* what;
    std::string text;
    size_t depth;
  };
  const std::vector<Case> cases = {
      {"a plain value", "12.5", 0},
      {"an empty text", "", 0},
      {"a list", "[1, 2]", 1},
      {"lists side by side", "[[1], [2], [[3]]]", 3},
      {"an object in a list", R"([{"a": [1]}])", 3},
      {"brackets in a string", R"(["[[[{{{"])", 1},
      {"an escaped quote keeps the string open", R"(["\"[[[", [1]])", 2},
      {"an escaped backslash ends before the quote", R"(["\\", [[1]]])", 3},
      {"more closing than opening", "]]][[1]]", 2},
      {"a hundred thousand levels", std::string(100'000, '[') + std::string(100'000, ']'), 100'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonNesting::depth(c.text), c.depth);
    EXPECT_TRUE(JsonNesting::within(c.text, c.depth));
    // A depth of 0 has no lower limit to test, and 0 - 1 would wrap around in size_t.
    if (c.depth > 0) {
      EXPECT_FALSE(JsonNesting::within(c.text, c.depth - 1));
    }
  }
}

}  // namespace
}  // namespace platform
