#pragma once

// List operations that grow and cut ordinary growable lists, used by the renderer's light set-up, the model
// loaders and the game layer. Positions are signed so that a bad position is reported instead of wrapping round;
// every bad position throws std::out_of_range.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Value.h"

namespace terravox::engine {

namespace detail {

// The checks of the list operations below; each returns the position to use.
size_t listSetterIndex(int64_t index);
size_t sliceEnd(int64_t end, size_t length);
size_t spliceEnd(int64_t start, int64_t count, size_t length);

// The number 0 as an element of a list of T, for the gaps that `listSetter` fills.
template <typename T>
T zeroElement() {
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, platform::Value>) {
    return T(0);
  } else {
    return T{};
  }
}

}  // namespace detail

// Writes `value` at `index`: replaces an element inside the list, appends at the end, and beyond the end first
// fills the positions between the old end and `index` with 0. A negative index throws std::out_of_range.
template <typename T>
void listSetter(std::vector<T>& list, int64_t index, T value) {
  const size_t position = detail::listSetterIndex(index);
  if (position < list.size()) {
    list[position] = std::move(value);
    return;
  }
  list.resize(position, detail::zeroElement<T>());
  list.push_back(std::move(value));
}

// Inserts `item` at the front; returns the new length.
template <typename T>
size_t unshift(std::vector<T>& list, T item) {
  list.insert(list.begin(), std::move(item));
  return list.size();
}

// A new list with all elements of `list`.
template <typename T>
std::vector<T> slice(const std::vector<T>& list) {
  return list;
}

// A new list with the elements before `end`; a negative `end` counts from the end of the list. An `end` beyond
// the length, or still negative after adding the length, throws std::out_of_range.
template <typename T>
std::vector<T> slice(const std::vector<T>& list, int64_t end) {
  const size_t stop = detail::sliceEnd(end, list.size());
  return std::vector<T>(list.begin(), list.begin() + static_cast<ptrdiff_t>(stop));
}

// Removes `count` elements beginning at `start`, fewer when the list ends first, and returns the same list.
// A `start` beyond the length or a negative `count` throws std::out_of_range.
template <typename T>
std::vector<T>& splice(std::vector<T>& list, int64_t start, int64_t count) {
  const size_t stop = detail::spliceEnd(start, count, list.size());
  list.erase(list.begin() + static_cast<ptrdiff_t>(start), list.begin() + static_cast<ptrdiff_t>(stop));
  return list;
}

}  // namespace terravox::engine
