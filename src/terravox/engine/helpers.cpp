/*
 * Holds the checks behind the list templates: each turns a signed position into an unsigned one or
 * throws std::out_of_range through rangeError with the operation, the argument and its allowed
 * range.
 */
#include "terravox/engine/helpers.h"

#include <stdexcept>
#include <string>

namespace terravox::engine::detail {

namespace {

[[noreturn]] void rangeError(const std::string& operation, const std::string& name, int64_t value,
                             const std::string& range) {
  // For example, listSetter with index -1 reports "listSetter: index -1 is not in the range 0..".
  throw std::out_of_range(operation + ": " + name + " " + std::to_string(value) + " is not in the range " + range);
}

}  // namespace

size_t listSetterIndex(int64_t index) {
  if (index < 0) rangeError("listSetter", "index", index, "0..");
  return static_cast<size_t>(index);
}

size_t sliceEnd(int64_t end, size_t length) {
  const auto size = static_cast<int64_t>(length);
  // A negative end counts back from the length: with length 5, end -2 gives 3, while end -6 gives
  // -1 and throws with the range "-5..5".
  const int64_t stop = end < 0 ? end + size : end;
  if (stop < 0 || stop > size) rangeError("slice", "end", end, std::to_string(-size) + ".." + std::to_string(size));
  return static_cast<size_t>(stop);
}

size_t spliceEnd(int64_t start, int64_t count, size_t length) {
  const auto size = static_cast<int64_t>(length);
  if (start < 0 || start > size) rangeError("splice", "start", start, "0.." + std::to_string(size));
  if (count < 0) rangeError("splice", "count", count, "0..");
  // Compared without adding, so a huge count cannot overflow.
  return static_cast<size_t>(count > size - start ? size : start + count);
}

}  // namespace terravox::engine::detail
