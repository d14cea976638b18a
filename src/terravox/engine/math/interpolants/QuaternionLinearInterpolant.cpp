#include "terravox/engine/math/interpolants/QuaternionLinearInterpolant.h"

#include <span>

#include "terravox/engine/math/Quaternion.h"

namespace terravox::engine {

std::vector<double>& QuaternionLinearInterpolant::interpolate(size_t i1, double t0, double t, double t1) {
  std::vector<double>& target = result();
  const std::span<const double> values(samples());
  const double alpha = (t - t0) / (t1 - t0);
  // Every group of four lands in the first four entries; quaternion tracks have exactly one group.
  const size_t end = i1 * valueSize + valueSize;
  for (size_t offset = i1 * valueSize; offset < end; offset += 4) {
    Quaternion::slerpFlat(target, 0, values, offset - valueSize, values, offset, alpha);
  }
  return target;
}

}  // namespace terravox::engine
