/*
 * Defines the ambient light kind: it tags its type, and makeOfKind gives clone a fresh ambient
 * light whose default colour the copy then overwrites.
 */
#include "terravox/engine/lights/AmbientLight.h"

#include <utility>

namespace terravox::engine {

AmbientLight::AmbientLight(ColorArgument color) : Light(std::move(color)) {
  type = "AmbientLight";
}

std::shared_ptr<Light> AmbientLight::makeOfKind() const {
  return std::make_shared<AmbientLight>(std::make_shared<Color>());
}

}  // namespace terravox::engine
