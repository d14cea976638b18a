/*
 * Implements the shared shadow behaviour: finding the camera, choosing the far plane from a
 * light's range, aiming the camera and deriving the view-projection and frustum, and the
 * directional form of the per-pass matrices. The shadow pass calls updateMatrices before drawing
 * each view; copy and clone duplicate the settings, and toJSON records them.
 */
#include "terravox/engine/lights/LightShadow.h"

#include <stdexcept>
#include <utility>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/lights/Light.h"

namespace terravox::engine {

LightShadow::LightShadow(std::shared_ptr<Camera> camera) : camera(std::move(camera)) {}

LightShadow::~LightShadow() = default;

Camera& LightShadow::requireCamera() const {
  if (!camera) throw std::invalid_argument("LightShadow.updateMatrices: the shadow has no camera");
  return *camera;
}

double LightShadow::farPlaneFor(const Light& light) const {
  // A distance of 0 means no range, so the camera keeps its own far plane.
  if (light.distance && *light.distance != 0) return *light.distance;
  return requireCamera().far.value().toDouble();
}

void LightShadow::aimCamera() {
  Camera& view = *camera;
  // The camera must already sit at the light: lookAt turns from its current position, and
  // updateMatrixWorld then refreshes matrixWorldInverse for the product below.
  view.lookAt(aimPoint);
  view.updateMatrixWorld(false);
  // The frustum is taken from the same product the shaders see, so culling matches what the map
  // draws.
  viewProjectionMatrix.multiplyMatrices(view.projectionMatrix, view.matrixWorldInverse);
  frustum.setFromProjectionMatrix(viewProjectionMatrix);
}

void LightShadow::updateMatrices(const Light& light, int) {
  Camera& view = requireCamera();
  if (!light.target) throw std::invalid_argument("LightShadow.updateMatrices: the light has no target");
  lightWorldPosition.setFromMatrixPosition(light.matrixWorld);
  view.position.copy(lightWorldPosition);
  aimPoint.setFromMatrixPosition(light.target->matrixWorld);
  aimCamera();
  // The bias moves clip coordinates into map coordinates, each axis as 0.5 * c + 0.5: clip x = -1
  // becomes 0 and x = 1 becomes 1.
  matrix.set(0.5, 0.0, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 0.0, 1.0);
  matrix.multiply(view.projectionMatrix);
  matrix.multiply(view.matrixWorldInverse);
}

LightShadow& LightShadow::copy(const LightShadow& source) {
  camera = source.camera ? std::static_pointer_cast<Camera>(source.camera->clone()) : nullptr;
  // Bias and radius go back to their defaults rather than taking the source's; normalBias,
  // blurSamples and the viewports keep this shadow's values.
  bias = 0;
  radius = 1;
  mapSize.copy(source.mapSize);
  return *this;
}

std::shared_ptr<LightShadow> LightShadow::clone() const {
  auto shadow = std::make_shared<LightShadow>();
  shadow->copy(*this);
  return shadow;
}

platform::ValueMap LightShadow::toJSON() const {
  platform::ValueMap json;
  // The default 512 x 512 size is left out of the record.
  if (mapSize.x != 512 || mapSize.y != 512) json["mapSize"] = platform::ValueList{mapSize.x, mapSize.y};
  // Only the "object" entry of the camera's record is kept.
  if (camera) json["camera"] = camera->toJSON().at("object");
  return json;
}

}  // namespace terravox::engine
