#pragma once

#include <memory>

#include "terravox/engine/lights/Light.h"

namespace terravox::engine {

// Light in all directions from its position, fading with distance (decay 1, no range limit until `distance` is
// set): the world assembly's lamps and fires, which the game layer flickers. Its shadow is drawn as six cube faces
// packed into one map.
class PointLight : public Light {
 public:
  explicit PointLight(ColorArgument color);

 protected:
  std::shared_ptr<Light> makeOfKind() const override;
};

}  // namespace terravox::engine
