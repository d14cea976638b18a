/*
 * Blends the two samples around t component by component, each weighted by how close t lies to its
 * key time.
 */
#include "terravox/engine/math/interpolants/LinearInterpolant.h"

namespace terravox::engine {

std::vector<double>& LinearInterpolant::interpolate(size_t i1, double t0, double t, double t1) {
  std::vector<double>& target = result();
  const NumberView& values = samples();
  // Example: t0 = 2, t = 3, t1 = 6 gives weight1 0.25 and weight0 0.75.
  const double weight1 = (t - t0) / (t1 - t0);
  const double weight0 = 1 - weight1;
  const size_t offset1 = i1 * valueSize;
  const size_t offset0 = offset1 - valueSize;
  for (size_t i = 0; i < valueSize; ++i) target[i] = values[offset0 + i] * weight0 + values[offset1 + i] * weight1;
  return target;
}

}  // namespace terravox::engine
