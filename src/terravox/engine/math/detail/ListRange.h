#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>

namespace terravox::engine::detail {

// Throws std::out_of_range, worded like the range error of a list read or written past its end.
[[noreturn]] void throwListRangeError(size_t index, size_t size);

// Checks that index is inside a list of the given size.
inline void checkListIndex(size_t index, size_t size) {
  if (index >= size) throwListRangeError(index, size);
}

// Reads array[offset], array[offset + 1], ... into the targets in turn, checking each index, so that a list too
// short leaves the targets before the missing entry set, as the list's own range error would.
template <typename T>
void readEntries(std::span<const T> array, size_t offset, std::initializer_list<double*> targets) {
  for (double* target : targets) {
    checkListIndex(offset, array.size());
    *target = static_cast<double>(array[offset++]);
  }
}

// Writes the values to array[offset], array[offset + 1], ... in turn, checking each index.
template <typename T>
std::span<T> writeEntries(std::span<T> array, size_t offset, std::initializer_list<double> values) {
  for (double value : values) {
    checkListIndex(offset, array.size());
    array[offset++] = static_cast<T>(value);
  }
  return array;
}

}  // namespace terravox::engine::detail
