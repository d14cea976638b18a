/*
 * Builds the part every keyframe track shares. NumberList sends each accepted list form through
 * AnimationUtils::convertArray into a NumberView, and the constructor keeps those views and
 * rejects a track without keys. setInterpolation stores in createInterpolant a lambda that calls
 * one of the three virtual factory methods. Each factory passes the track's times, values and
 * value size to a new interpolant that writes into the given result.
 */
#include "terravox/engine/animation/KeyframeTrack.h"

#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/animation/AnimationUtils.h"
#include "terravox/engine/math/interpolants/CubicInterpolant.h"
#include "terravox/engine/math/interpolants/DiscreteInterpolant.h"
#include "terravox/engine/math/interpolants/LinearInterpolant.h"

namespace terravox::engine {

KeyframeTrack::NumberList::NumberList(std::shared_ptr<std::vector<double>> list)
    : view_(AnimationUtils::convertArray(std::move(list))) {}
KeyframeTrack::NumberList::NumberList(std::vector<double> list)
    : view_(AnimationUtils::convertArray(std::move(list))) {}
KeyframeTrack::NumberList::NumberList(std::initializer_list<double> list) : view_(AnimationUtils::convertArray(list)) {}
KeyframeTrack::NumberList::NumberList(const terravox_gl::NativeArray& array)
    : view_(AnimationUtils::convertArray(array)) {}
KeyframeTrack::NumberList::NumberList(NumberView view) : view_(std::move(view)) {}

// The parameters shadow the members, hence this->. The name is moved only after the check because
// the error message still needs it. Only key times are checked: an empty values list passes and
// gives a value size of 0.
KeyframeTrack::KeyframeTrack(std::string name, NumberList times, NumberList values)
    : times(std::move(times.view_)), values(std::move(values.view_)) {
  if (this->times.empty()) {
    throw std::invalid_argument("ENGINE.KeyframeTrack: no keyframes in track named " + name);
  }
  this->name = std::move(name);
}

void KeyframeTrack::initInterpolation(std::optional<int> interpolation) {
  setInterpolation(interpolation.value_or(InterpolateLinear));
}

KeyframeTrack& KeyframeTrack::setInterpolation(int interpolation) {
  if (supportsInterpolation(interpolation)) {
    switch (interpolation) {
      case InterpolateDiscrete:
        // Each lambda captures this, which is why a track is neither copied nor moved. The call
        // goes through the virtual factory, so a kind's override is the one used.
        createInterpolant = [this](auto result) { return InterpolantFactoryMethodDiscrete(std::move(result)); };
        break;
      case InterpolateLinear:
        createInterpolant = [this](auto result) { return InterpolantFactoryMethodLinear(std::move(result)); };
        break;
      // Reached only for codes the kind accepts other than discrete and linear.
      default:
        createInterpolant = [this](auto result) { return InterpolantFactoryMethodSmooth(std::move(result)); };
        break;
    }
    return *this;
  }

  const std::string message = "unsupported interpolation for " + valueTypeName() + " keyframe track named " + name;
  if (!createInterpolant) {
    // A new track falls back to linear; a kind without linear interpolation cannot be made at all.
    if (interpolation == InterpolateLinear) throw std::invalid_argument(message);
    setInterpolation(InterpolateLinear);
  }
  // The message is printed on both paths, including after a successful fallback to linear.
  platform::Console::print("ENGINE.KeyframeTrack: " + message);
  return *this;
}

size_t KeyframeTrack::getValueSize() const {
  // 12 values over 3 keys give 4; 7 over 3 give 2. times is never empty, so this never divides by
  // zero.
  return values.size() / times.size();
}

KeyframeTrack& KeyframeTrack::scale(double timeScale) {
  if (timeScale != 1.0) {
    for (size_t i = 0; i < times.size(); ++i) times.set(i, times[i] * timeScale);
  }
  return *this;
}

std::unique_ptr<Interpolant> KeyframeTrack::InterpolantFactoryMethodDiscrete(
    std::shared_ptr<std::vector<double>> result) {
  return std::make_unique<DiscreteInterpolant>(times, values, getValueSize(), std::move(result));
}

std::unique_ptr<Interpolant> KeyframeTrack::InterpolantFactoryMethodLinear(
    std::shared_ptr<std::vector<double>> result) {
  return std::make_unique<LinearInterpolant>(times, values, getValueSize(), std::move(result));
}

std::unique_ptr<Interpolant> KeyframeTrack::InterpolantFactoryMethodSmooth(
    std::shared_ptr<std::vector<double>> result) {
  return std::make_unique<CubicInterpolant>(times, values, getValueSize(), std::move(result));
}

}  // namespace terravox::engine
