#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terravox/engine/animation/KeyframeTrack.h"

namespace terravox::engine {

// A track of vectors (positions and scales of nodes), blended per component; discrete, linear or smooth.
class VectorKeyframeTrack : public KeyframeTrack {
 public:
  static const std::string ValueTypeName;

  // Throws std::invalid_argument when there are no key times; no interpolation code means linear.
  VectorKeyframeTrack(std::string name, NumberList times, NumberList values,
                      std::optional<int> interpolation = std::nullopt);

  const std::string& valueTypeName() const override { return ValueTypeName; }

 protected:
  bool supportsInterpolation(int interpolation) const override;
};

}  // namespace terravox::engine
