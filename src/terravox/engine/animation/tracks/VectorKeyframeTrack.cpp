/*
 * Vector track. It is built from times and values like every track, then its interpolation is
 * chosen. All three modes pass supportsInterpolation, and none of the interpolant factories is
 * overridden.
 */
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"

#include <utility>

namespace terravox::engine {

const std::string VectorKeyframeTrack::ValueTypeName = "vector";

VectorKeyframeTrack::VectorKeyframeTrack(std::string name, NumberList times, NumberList values,
                                         std::optional<int> interpolation)
    : KeyframeTrack(std::move(name), std::move(times), std::move(values)) {
  // This runs in the derived body, so the virtual check sees this class's supported modes.
  initInterpolation(interpolation);
}

bool VectorKeyframeTrack::supportsInterpolation(int interpolation) const {
  return interpolation == InterpolateDiscrete || interpolation == InterpolateLinear ||
         interpolation == InterpolateSmooth;
}

}  // namespace terravox::engine
