#pragma once

#include <cstdint>
#include <vector>

#include "terravox/engine/helpers.h"

namespace terravox::engine {

// The list operation that the model loaders call as an extension of any list: `splice` with a default count.
class ListExtension {
 public:
  // Removes `count` elements (one when omitted) beginning at `start`, fewer when the list ends first, and returns
  // the list. A `start` beyond the length or a negative `count` throws std::out_of_range.
  template <typename T>
  static std::vector<T>& splice(std::vector<T>& list, int64_t start, int64_t count = 1) {
    return engine::splice(list, start, count);
  }
};

}  // namespace terravox::engine
