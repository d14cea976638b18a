/*
 * Checks that a KindTable calls its classifier once per dynamic type and then answers that type
 * from the stored result, whatever order the types are asked in. The classify helper numbers each
 * of its calls, so every answer shows which call produced it.
 */
#include "terravox/engine/renderers/detail/KindTable.h"

#include <cstddef>
#include <iterator>

#include <gtest/gtest.h>

namespace terravox::engine::detail {
namespace {

struct Base {
  virtual ~Base() = default;
};
struct Left : Base {};
struct Right : Base {};
struct LeftChild : Left {};

struct Kinds {
  bool left = false;
  int classified = 0;
};

// The counter is global, so the test resets it first. The value in "classified" is the call that
// made the row.
int calls = 0;
Kinds classify(const Base& value) {
  return Kinds{dynamic_cast<const Left*>(&value) != nullptr, ++calls};
}

TEST(KindTable, AnswersEachTypeFromItsOneClassificationInAnyOrder) {
  // Types interleaved and repeated, so that both the previous answer and the rows behind it are asked.
  calls = 0;
  KindTable<Base, Kinds> table(&classify);
  const Left left;
  const Right right;
  const LeftChild child;
  struct Case {
    const Base* value;
    bool left;
    int classified;
  };
  // LeftChild gets a row of its own (call 3) even though it derives from Left. Rows follow the
  // exact dynamic type, not the nearest base.
  const Case cases[] = {{&left, true, 1},  {&left, true, 1},  {&right, false, 2}, {&left, true, 1},
                        {&child, true, 3}, {&right, false, 2}, {&right, false, 2}, {&child, true, 3}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Kinds kinds = table.of(*cases[i].value);
    EXPECT_EQ(kinds.left, cases[i].left);
    EXPECT_EQ(kinds.classified, cases[i].classified);
  }
  // Three distinct types were seen, so the classifier ran three times.
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace terravox::engine::detail
