#pragma once

#include <memory>

#include "terravox/engine/lights/Light.h"

namespace terravox::engine {

// A cone of light from its position towards its target's: half-angle pi / 3 and a hard edge (penumbra 0) until set.
// It sits at (0, 1, 0) and points at a target of its own at the origin (not in any tree) until a caller moves or
// replaces the target. Its shadow camera follows the cone.
class SpotLight : public Light {
 public:
  explicit SpotLight(ColorArgument color);

 protected:
  std::shared_ptr<Light> makeOfKind() const override;
};

}  // namespace terravox::engine
