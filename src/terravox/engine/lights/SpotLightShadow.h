#pragma once

#include <memory>

#include "terravox/engine/lights/LightShadow.h"

namespace terravox::engine {

// The shadow of a spot light: one perspective view from the light towards its target whose field of view is the
// light's full cone, whose aspect is the map's and whose far plane is the light's range.
class SpotLightShadow : public LightShadow {
 public:
  SpotLightShadow();

  // Sets the camera's fov (2 x the light's angle, in degrees), aspect and far (the light's distance, or the
  // camera's own far without a range) and rebuilds its projection only when one of them changed; then the base
  // update. Throws std::invalid_argument when the light has no angle.
  void updateMatrices(const Light& light, int viewportIndex = 0) override;
  std::shared_ptr<LightShadow> clone() const override;
};

}  // namespace terravox::engine
