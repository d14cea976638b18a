/*
 * Sets up a directional light's shadow with an orthographic camera, and clones it by copying
 * settings into a fresh shadow of the same kind.
 */
#include "terravox/engine/lights/DirectionalLightShadow.h"

#include "terravox/engine/cameras/OrthographicCamera.h"

namespace terravox::engine {

DirectionalLightShadow::DirectionalLightShadow()
    : LightShadow(std::make_shared<OrthographicCamera>(-5, 5, 5, -5, 0.5, 500)) {}

std::shared_ptr<LightShadow> DirectionalLightShadow::clone() const {
  auto shadow = std::make_shared<DirectionalLightShadow>();
  // The copy replaces the default camera made by the constructor with a clone of this shadow's
  // camera.
  shadow->copy(*this);
  return shadow;
}

}  // namespace terravox::engine
