#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terravox/engine/animation/KeyframeTrack.h"

namespace terravox::engine {

// A track of plain numbers, one or more per key: the morph target weights of a mesh. Discrete, linear or smooth.
class NumberKeyframeTrack : public KeyframeTrack {
 public:
  static const std::string ValueTypeName;

  // Throws std::invalid_argument when there are no key times; no interpolation code means linear.
  NumberKeyframeTrack(std::string name, NumberList times, NumberList values,
                      std::optional<int> interpolation = std::nullopt);

  const std::string& valueTypeName() const override { return ValueTypeName; }

 protected:
  bool supportsInterpolation(int interpolation) const override;
};

}  // namespace terravox::engine
