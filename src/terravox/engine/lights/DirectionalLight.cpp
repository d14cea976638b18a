/*
 * Defines the directional light kind, placed at DefaultUp with a fresh target node and an
 * orthographic shadow; makeOfKind gives clone a fresh one to copy into.
 */
#include "terravox/engine/lights/DirectionalLight.h"

#include <utility>

#include "terravox/engine/lights/DirectionalLightShadow.h"

namespace terravox::engine {

DirectionalLight::DirectionalLight(ColorArgument color) : Light(std::move(color)) {
  type = "DirectionalLight";
  position.copy(DefaultUp);
  // Refreshes the local matrix so it matches the position just set before anything reads it.
  updateMatrix();
  // The target is not added as a child, so clone ends up giving the copy a target cloned on its
  // own.
  target = std::make_shared<Object3D>();
  shadow = std::make_shared<DirectionalLightShadow>();
}

std::shared_ptr<Light> DirectionalLight::makeOfKind() const {
  return std::make_shared<DirectionalLight>(std::make_shared<Color>());
}

}  // namespace terravox::engine
