/*
 * Throws the list range error; for index 5 in a list of 4 the message ends "less than 4: 5".
 */
#include "terravox/engine/math/detail/ListRange.h"

#include <stdexcept>
#include <string>

namespace terravox::engine::detail {

void throwListRangeError(size_t index, size_t size) {
  throw std::out_of_range("RangeError (index): Index out of range: index should be less than " + std::to_string(size) +
                          ": " + std::to_string(index));
}

}  // namespace terravox::engine::detail
