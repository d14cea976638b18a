/*
 * Number track. The constructor hands the times and values to KeyframeTrack, then picks the
 * interpolation, which supportsInterpolation limits to discrete, linear or smooth.
 */
#include "terravox/engine/animation/tracks/NumberKeyframeTrack.h"

#include <utility>

namespace terravox::engine {

const std::string NumberKeyframeTrack::ValueTypeName = "number";

NumberKeyframeTrack::NumberKeyframeTrack(std::string name, NumberList times, NumberList values,
                                         std::optional<int> interpolation)
    : KeyframeTrack(std::move(name), std::move(times), std::move(values)) {
  // This runs in the derived body so that the virtual supportsInterpolation call resolves to this
  // class's version.
  initInterpolation(interpolation);
}

bool NumberKeyframeTrack::supportsInterpolation(int interpolation) const {
  return interpolation == InterpolateDiscrete || interpolation == InterpolateLinear ||
         interpolation == InterpolateSmooth;
}

}  // namespace terravox::engine
