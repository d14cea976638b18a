/*
 * Defines the point light kind with decay 1 and a cube-face shadow; makeOfKind gives clone a fresh
 * point light to copy into.
 */
#include "terravox/engine/lights/PointLight.h"

#include <utility>

#include "terravox/engine/lights/PointLightShadow.h"

namespace terravox::engine {

PointLight::PointLight(ColorArgument color) : Light(std::move(color)) {
  type = "PointLight";
  decay = 1.0;
  shadow = std::make_shared<PointLightShadow>();
}

std::shared_ptr<Light> PointLight::makeOfKind() const {
  return std::make_shared<PointLight>(std::make_shared<Color>());
}

}  // namespace terravox::engine
