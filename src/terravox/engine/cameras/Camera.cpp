/*
 * Base camera behaviour. Copying checks the source type before changing anything, and both
 * world-matrix updates re-derive the view matrix by inverting the new world matrix. It also
 * defines Vector3::unproject and Raycaster::setFromCamera, which carry screen coordinates into
 * world space through the inverse projection and the world matrix.
 */
#include "terravox/engine/cameras/Camera.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

Camera::Camera() {
  type = "Camera";
  ownWorldUpdate();
}

Object3D& Camera::copy(const Object3D& source, bool recursive) {
  const auto* camera = dynamic_cast<const Camera*>(&source);
  if (camera == nullptr) throw std::invalid_argument("Camera.copy: the source " + source.type + " is not a camera");
  // The type check above comes first, so a failed copy leaves this camera untouched.
  Object3D::copy(source, recursive);
  copyCameraMatrices(*camera);
  return *this;
}

void Camera::copyCameraMatrices(const Camera& source) {
  matrixWorldInverse.copy(source.matrixWorldInverse);
  projectionMatrix.copy(source.projectionMatrix);
  projectionMatrixInverse.copy(source.projectionMatrixInverse);
}

Object3D::Pointer Camera::clone(bool) const {
  auto camera = std::make_shared<Camera>();
  camera->copy(*this);
  return camera;
}

void Camera::updateMatrixWorld(bool force) {
  Object3D::updateMatrixWorld(force);
  // The inversion must follow the base update, or the view matrix would lag one world-matrix
  // update behind.
  matrixWorldInverse.copy(matrixWorld).invert();
}

void Camera::updateWorldMatrix(bool updateParents, bool updateChildren) {
  Object3D::updateWorldMatrix(updateParents, updateChildren);
  matrixWorldInverse.copy(matrixWorld).invert();
}

void Camera::updateProjectionMatrix() {
  platform::Console::print(" Camera.updateProjectionMatrix ");
}

// The lower layers' uses of a camera (declared with Vector3 and Raycaster, defined here so that they need nothing
// from this layer).

Vector3& Vector3::unproject(const Camera& camera) {
  return applyMatrix4(camera.projectionMatrixInverse).applyMatrix4(camera.matrixWorld);
}

void Raycaster::setFromCamera(const Vector2& coords, std::shared_ptr<Camera> newCamera) {
  ray.origin.setFromMatrixPosition(newCamera->matrixWorld);
  // For example, coords (0, 0) unproject the screen centre at depth 0.5, so the ray runs from the
  // camera position through the middle of the view.
  ray.direction.set(coords.x, coords.y, 0.5).unproject(*newCamera).sub(ray.origin).normalize();
  // The move comes last because newCamera is dereferenced on the lines above.
  camera = std::move(newCamera);
}

}  // namespace terravox::engine
