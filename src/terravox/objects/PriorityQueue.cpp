/*
 * Push only appends and marks the queue unsorted; top sorts ascending on demand with a stable
 * sort, so the greatest priority, and among ties the last pushed, is the back element.
 */
#include "terravox/objects/PriorityQueue.h"

#include <algorithm>
#include <stdexcept>

namespace terravox {

void PriorityQueue::push(int object, double priority) {
  entries.push_back({object, priority});
  isSorted = false;
}

void PriorityQueue::sort() {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
  isSorted = true;
}

const PriorityQueue::Entry& PriorityQueue::top() {
  if (entries.empty()) throw std::out_of_range("PriorityQueue.top: the queue is empty");
  if (!isSorted) sort();
  return entries.back();
}

// Goes through top, so an empty queue throws before pop_back and an unsorted one is sorted first.
PriorityQueue::Entry PriorityQueue::pop() {
  const Entry entry = top();
  entries.pop_back();
  return entry;
}

}  // namespace terravox
