#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terravox/engine/animation/KeyframeTrack.h"

namespace terravox::engine {

// A track of rotations, four numbers (x, y, z, w) per key: discrete, or linear along the shorter arc between
// neighbouring keys. It has no smooth form: asking for one prints the unsupported-interpolation warning and keeps
// the track linear (or its current factory).
class QuaternionKeyframeTrack : public KeyframeTrack {
 public:
  static const std::string ValueTypeName;

  // Throws std::invalid_argument when there are no key times; no interpolation code means linear.
  QuaternionKeyframeTrack(std::string name, NumberList times, NumberList values,
                          std::optional<int> interpolation = std::nullopt);

  const std::string& valueTypeName() const override { return ValueTypeName; }

  // Spherical linear interpolation between the keys.
  std::unique_ptr<Interpolant> InterpolantFactoryMethodLinear(std::shared_ptr<std::vector<double>> result) override;
  // Throws std::logic_error: rotations have no smooth interpolant.
  std::unique_ptr<Interpolant> InterpolantFactoryMethodSmooth(std::shared_ptr<std::vector<double>> result) override;

 protected:
  bool supportsInterpolation(int interpolation) const override;
};

}  // namespace terravox::engine
