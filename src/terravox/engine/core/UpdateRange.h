#pragma once

#include <cstdint>

namespace terravox::engine {

// The element range of a buffer attribute or interleaved buffer that the renderer uploads on its next change;
// a count of -1 means the whole array.
struct UpdateRange {
  int64_t offset = 0;
  int64_t count = -1;

  bool isWhole() const { return offset == 0 && count == -1; }
};

}  // namespace terravox::engine
