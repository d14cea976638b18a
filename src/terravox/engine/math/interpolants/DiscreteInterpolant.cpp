/*
 * Copies the sample of key i1 - 1, the key at or before t.
 */
#include "terravox/engine/math/interpolants/DiscreteInterpolant.h"

namespace terravox::engine {

std::vector<double>& DiscreteInterpolant::interpolate(size_t i1, double, double, double) {
  return copySampleValue(i1 - 1);
}

}  // namespace terravox::engine
