#include "terravox/engine/core/Layers.h"

#include <stdexcept>
#include <string>

namespace terravox::engine {

namespace {

uint64_t channelBit(int channel) {
  if (channel < 0) {
    throw std::invalid_argument("ENGINE.Layers: channel must not be negative: " + std::to_string(channel));
  }
  // A shift by 64 or more is undefined, and such channels have no bit.
  return channel < 64 ? uint64_t{1} << channel : 0;
}

}  // namespace

uint64_t Layers::enable(int channel) {
  mask |= channelBit(channel);
  return mask;
}

uint64_t Layers::disable(int channel) {
  mask &= ~channelBit(channel);
  return mask;
}

uint64_t Layers::disableAll() {
  mask = 0;
  return mask;
}

}  // namespace terravox::engine
