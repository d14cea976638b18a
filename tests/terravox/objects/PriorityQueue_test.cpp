// The fire's edge queue: the largest priority on top, equal priorities popped last-pushed first, sorting only when
// a push has happened since the last sort.
#include "terravox/objects/PriorityQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace terravox {
namespace {

TEST(PriorityQueueTest, PopsTheLargestFirstAndAmongEqualsTheOnePushedLast) {
  PriorityQueue queue;
  queue.push(0, -1);
  queue.push(1, 1);
  queue.push(2, 0.5);
  queue.push(3, 1);
  queue.push(4, -1);
  EXPECT_FALSE(queue.isSorted);
  std::vector<int> order;
  while (!queue.empty()) order.push_back(queue.pop().object);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4, 0}));
}

TEST(PriorityQueueTest, APushAfterReadingSortsAgainBeforeTheNextRead) {
  PriorityQueue queue;
  queue.push(0, 2);
  EXPECT_EQ(queue.top().object, 0);
  EXPECT_TRUE(queue.isSorted);
  queue.push(1, 3);
  EXPECT_FALSE(queue.isSorted);
  queue.push(2, 1);
  EXPECT_EQ(queue.pop().object, 1);
  EXPECT_EQ(queue.pop().object, 0);
  EXPECT_EQ(queue.pop().object, 2);
  EXPECT_THROW(queue.top(), std::out_of_range);
  EXPECT_THROW(queue.pop(), std::out_of_range);
}

}  // namespace
}  // namespace terravox
