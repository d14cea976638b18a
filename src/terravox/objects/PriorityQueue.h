#pragma once

#include <vector>

namespace terravox {

// The volumetric fire's queue of edge expiries while it slices its box: each entry names an active edge by its
// number and carries the distance at which the slice planes leave that edge. The top is the entry of the largest
// priority; among equal priorities the one pushed last is on top. Sorting happens lazily, before the first read
// after a push. Owned by one slicing pass; UI thread. Reading or popping an empty queue throws std::out_of_range.
class PriorityQueue {
 public:
  struct Entry {
    int object = 0;
    double priority = 0;
  };

  void push(int object, double priority);
  // Ascending by priority, equal priorities in push order.
  void sort();
  bool empty() const { return entries.empty(); }
  const Entry& top();
  Entry pop();

  std::vector<Entry> entries;
  bool isSorted = false;
};

}  // namespace terravox
