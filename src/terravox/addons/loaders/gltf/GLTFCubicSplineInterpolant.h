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
// group of that key is copied. With `unitLength` (rotation tracks, whose values are quaternions) a point between
// keys is scaled to length 1, as glTF asks, since the curve through unit keys leaves the unit sphere; a zero result
// becomes the identity rotation (0, 0, 0, 1). Other tracks are not normalised.
class GLTFCubicSplineInterpolant : public engine::Interpolant {
 public:
  GLTFCubicSplineInterpolant(engine::NumberView parameterPositions, engine::NumberView sampleValues, size_t valueSize,
                             std::shared_ptr<std::vector<double>> resultBuffer, bool unitLength = false);

  // Copies the value group of key index (not its tangents).
  std::vector<double>& copySampleValue(size_t index) override;

 protected:
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override;

 private:
  bool unitLength_;
};

}  // namespace terravox::addons
