#pragma once

#include <cstdint>

namespace terravox::engine {

// Layer membership of a node, a camera or a raycaster as a 64-bit mask: bit n set means member of layer n.
// The renderer draws a node, and the raycaster tests it, only when its mask shares a bit with the camera's or
// the raycaster's. The renderer also uses one as a plain bit set when it builds program cache keys.
class Layers {
 public:
  // Sets the bit of `channel` and returns the new mask. Channels of 64 and above have no bit and change nothing;
  // a negative channel throws std::invalid_argument and leaves the mask unchanged.
  uint64_t enable(int channel);
  // Clears the bit of `channel` and returns the new mask; channels are taken as by `enable`.
  uint64_t disable(int channel);
  // Clears every bit; returns 0.
  uint64_t disableAll();
  // True when the two masks share at least one set bit.
  bool test(const Layers& other) const { return (mask & other.mask) != 0; }

  // Unsigned, so layer 63 is the top bit and shifting into it is well defined.
  uint64_t mask = 1;
};

}  // namespace terravox::engine
