#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "terravox/engine/math/interpolants/Interpolant.h"

namespace terravox::addons {

// The interpolant of glTF animation samplers with CUBICSPLINE interpolation: a cubic Hermite curve between two
// keys from their values and tangents. The glTF loader makes one per such track in place of the track's own
// interpolant. Each key stores three groups of valueSize numbers: in-tangent, value, out-tangent; valueSize is
// one group, the track's values per key divided by 3. Before the first key and from the last key on, the value
// group of that key is copied. The result is not normalised, not even for rotations.
class GLTFCubicSplineInterpolant : public engine::Interpolant {
 public:
  GLTFCubicSplineInterpolant(engine::NumberView parameterPositions, engine::NumberView sampleValues, size_t valueSize,
                             std::shared_ptr<std::vector<double>> resultBuffer);

  // Copies the value group of key index (not its tangents).
  std::vector<double>& copySampleValue(size_t index) override;

 protected:
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override;
};

}  // namespace terravox::addons
