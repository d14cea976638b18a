/*
 * Keeps a spot light's shadow camera in step with the light: a perspective camera that starts at
 * fov 50, aspect 1, near 0.5 and far 500 is refitted to the light's cone before each base matrix
 * update.
 */
#include "terravox/engine/lights/SpotLightShadow.h"

#include <stdexcept>

#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

SpotLightShadow::SpotLightShadow() : LightShadow(std::make_shared<PerspectiveCamera>(50, 1, 0.5, 500)) {
  focus = 1;
}

void SpotLightShadow::updateMatrices(const Light& light, int viewportIndex) {
  Camera& view = requireCamera();
  if (!light.angle) throw std::invalid_argument("SpotLightShadow.updateMatrices: the light has no angle");
  // The full cone in degrees: an angle of pi / 3 gives 2 x 60 = 120.
  const double fov = MathUtils::RAD2DEG * 2 * *light.angle;
  const double aspect = mapSize.x / mapSize.y;
  const double far = farPlaneFor(light);
  if (differs(view.fov, fov) || differs(view.aspect, aspect) || differs(view.far, far)) {
    view.fov = fov;
    view.aspect = aspect;
    view.far = far;
    view.updateProjectionMatrix();
  }
  // The base update runs after the projection is refitted, so it sees the new fov, aspect and far.
  LightShadow::updateMatrices(light, viewportIndex);
}

std::shared_ptr<LightShadow> SpotLightShadow::clone() const {
  auto shadow = std::make_shared<SpotLightShadow>();
  shadow->copy(*this);
  return shadow;
}

}  // namespace terravox::engine
