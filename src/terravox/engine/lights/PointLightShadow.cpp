/*
 * Sets up a point light's shadow as six 90-degree views packed in a 4 x 2 map and, for one face at
 * a time, places the camera at the light, fits its far plane to the light's range and aims it
 * along that face. The shadow pass calls updateMatrices once per face index 0 to 5; the viewport
 * list gives where each face lands in the map.
 */
#include "terravox/engine/lights/PointLightShadow.h"

#include <stdexcept>
#include <string>

#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/Light.h"

namespace terravox::engine {

namespace {

// Per face: the direction the camera looks along and its up direction.
constexpr Vector3 cubeDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
// The ±y faces take ±z as up, since an up parallel to the view direction would leave lookAt with
// no defined roll.
constexpr Vector3 cubeUps[6] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};

}  // namespace

PointLightShadow::PointLightShadow() : LightShadow(std::make_shared<PerspectiveCamera>(90, 1, 0.5, 500)) {
  // The map is four views wide and two high.
  frameExtents.set(4, 2);
  viewportCount = 6;
  // Listed in face order: face 0 (+x) sits at column 2 of the top row, face 4 (+y) at column 3 of
  // the bottom row.
  viewports = {Vector4(2, 1, 1, 1), Vector4(0, 1, 1, 1), Vector4(3, 1, 1, 1),
               Vector4(1, 1, 1, 1), Vector4(3, 0, 1, 1), Vector4(1, 0, 1, 1)};
}

void PointLightShadow::updateMatrices(const Light& light, int viewportIndex) {
  Camera& view = requireCamera();
  // Checked before anything changes, so a bad index leaves the camera as it was.
  if (viewportIndex < 0 || viewportIndex >= 6) {
    throw std::out_of_range("PointLightShadow.updateMatrices: view " + std::to_string(viewportIndex) +
                            " is not a cube face (0..5)");
  }
  const double far = farPlaneFor(light);
  // Rebuilds the projection only on a change: a light of distance 20 sets far 20 on its first
  // face, and the later faces find it already 20 and skip the rebuild.
  if (differs(view.far, far)) {
    view.far = far;
    view.updateProjectionMatrix();
  }
  lightWorldPosition.setFromMatrixPosition(light.matrixWorld);
  view.position.copy(lightWorldPosition);
  // The aim point is one unit from the light along the face direction.
  aimPoint.copy(view.position).add(cubeDirections[viewportIndex]);
  view.up.copy(cubeUps[viewportIndex]);
  aimCamera();
  // Unlike the directional form, matrix holds only the offset from the light; the shaders pick the
  // face from that offset themselves.
  matrix.makeTranslation(-lightWorldPosition.x, -lightWorldPosition.y, -lightWorldPosition.z);
}

std::shared_ptr<LightShadow> PointLightShadow::clone() const {
  auto shadow = std::make_shared<PointLightShadow>();
  shadow->copy(*this);
  return shadow;
}

}  // namespace terravox::engine
