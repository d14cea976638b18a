/*
 * Rotation track. Construction chooses the interpolation through the virtual
 * supportsInterpolation, which admits only discrete and linear. The linear factory returns a
 * quaternion interpolant over the track's keys, and the smooth factory always throws.
 */
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"

#include <stdexcept>
#include <utility>

#include "terravox/engine/math/interpolants/QuaternionLinearInterpolant.h"

namespace terravox::engine {

const std::string QuaternionKeyframeTrack::ValueTypeName = "quaternion";

QuaternionKeyframeTrack::QuaternionKeyframeTrack(std::string name, NumberList times, NumberList values,
                                                 std::optional<int> interpolation)
    : KeyframeTrack(std::move(name), std::move(times), std::move(values)) {
  // Called from the derived body so that this class's supportsInterpolation, not the base one,
  // decides.
  initInterpolation(interpolation);
}

bool QuaternionKeyframeTrack::supportsInterpolation(int interpolation) const {
  return interpolation == InterpolateDiscrete || interpolation == InterpolateLinear;
}

std::unique_ptr<Interpolant> QuaternionKeyframeTrack::InterpolantFactoryMethodLinear(
    std::shared_ptr<std::vector<double>> result) {
  // The interpolant reads the track's times and values and writes into `result`, which stays
  // shared with the caller.
  return std::make_unique<QuaternionLinearInterpolant>(times, values, getValueSize(), std::move(result));
}

std::unique_ptr<Interpolant> QuaternionKeyframeTrack::InterpolantFactoryMethodSmooth(
    std::shared_ptr<std::vector<double>>) {
  throw std::logic_error("ENGINE.KeyframeTrack: unsupported interpolation for quaternion keyframe track named " + name);
}

}  // namespace terravox::engine
