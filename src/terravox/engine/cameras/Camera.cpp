#include "terravox/engine/cameras/Camera.h"

#include <memory>
#include <stdexcept>

#include "platform/Console.h"

namespace terravox::engine {

Camera::Camera() {
  type = "Camera";
  ownWorldUpdate();
}

Object3D& Camera::copy(const Object3D& source, bool recursive) {
  const auto* camera = dynamic_cast<const Camera*>(&source);
  if (camera == nullptr) throw std::invalid_argument("Camera.copy: the source " + source.type + " is not a camera");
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
  matrixWorldInverse.copy(matrixWorld).invert();
}

void Camera::updateWorldMatrix(bool updateParents, bool updateChildren) {
  Object3D::updateWorldMatrix(updateParents, updateChildren);
  matrixWorldInverse.copy(matrixWorld).invert();
}

void Camera::updateProjectionMatrix() {
  platform::Console::print(" Camera.updateProjectionMatrix ");
}

}  // namespace terravox::engine
