/*
 * Sets up a spot light's defaults: position from DefaultUp, a fresh target, angle, penumbra, decay
 * and its own SpotLightShadow; makeOfKind yields a new one with a default Color.
 */
#include "terravox/engine/lights/SpotLight.h"

#include <utility>

#include "terravox/engine/lights/SpotLightShadow.h"

namespace terravox::engine {

SpotLight::SpotLight(ColorArgument color) : Light(std::move(color)) {
  type = "SpotLight";
  position.copy(DefaultUp);
  updateMatrix();
  target = std::make_shared<Object3D>();
  angle = 1.0471975511965976;
  penumbra = 0.0;
  decay = 1.0;
  shadow = std::make_shared<SpotLightShadow>();
}

std::shared_ptr<Light> SpotLight::makeOfKind() const {
  return std::make_shared<SpotLight>(std::make_shared<Color>());
}

}  // namespace terravox::engine
