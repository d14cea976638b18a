#include "terravox/engine/math/interpolants/QuaternionLinearInterpolant.h"

#include <array>

#include "terravox/engine/math/Quaternion.h"

namespace terravox::engine {

std::vector<double>& QuaternionLinearInterpolant::interpolate(size_t i1, double t0, double t, double t1) {
  std::vector<double>& target = result();
  const NumberView& values = samples();
  const double alpha = (t - t0) / (t1 - t0);
  // Every group of four lands in the first four entries; quaternion tracks have exactly one group.
  const size_t end = i1 * valueSize + valueSize;
  for (size_t offset = i1 * valueSize; offset + 4 <= end; offset += 4) {
    // The samples may sit in a native array of another element type; the two rotations are read as doubles.
    std::array<double, 8> pair;
    for (size_t i = 0; i < 4; ++i) {
      pair[i] = values[offset - valueSize + i];
      pair[4 + i] = values[offset + i];
    }
    Quaternion::slerpFlat(target, 0, pair, 0, pair, 4, alpha);
  }
  return target;
}

}  // namespace terravox::engine
