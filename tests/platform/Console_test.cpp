/*
 * Checks that Console::Capture collects only lines printed while it is the innermost capture, so
 * inner takes "two" from outer, and that text() joins lines with newlines.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Console, NestedCapturesTakeTheLinesOfTheirOwnScope) {
  Console::Capture outer;
  Console::print("one");
  {
    Console::Capture inner;
    Console::print("two");
    EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
  }
  Console::print("three");
  EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(outer.text(), "one\nthree");
}

}  // namespace
}  // namespace platform
