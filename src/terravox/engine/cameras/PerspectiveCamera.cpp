/*
 * Builds and serialises the perspective camera. The constructor stores fov, aspect, near and far
 * and derives the projection matrix and its inverse from them. copy runs Camera::copy first and
 * then takes the frustum values, and clone is copy onto a default camera. toJSON adds the camera
 * fields to the node record that Object3D::toJSON makes.
 */
#include "terravox/engine/cameras/PerspectiveCamera.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

PerspectiveCamera::PerspectiveCamera(Number fov, Number aspect, Number near, Number far) {
  type = "PerspectiveCamera";
  this->fov = fov;
  this->aspect = aspect;
  this->near = near;
  this->far = far;
  updateProjectionMatrix();
}

Object3D& PerspectiveCamera::copy(const Object3D& source, bool recursive) {
  const auto* camera = dynamic_cast<const PerspectiveCamera*>(&source);
  if (camera == nullptr) {
    throw std::invalid_argument("PerspectiveCamera.copy: the source " + source.type + " is not a PerspectiveCamera");
  }
  Camera::copy(source, recursive);
  fov = camera->fov;
  near = camera->near;
  far = camera->far;
  aspect = camera->aspect;
  // zoom, focus, filmGauge and filmOffset are set to fixed values here; they are not read from the
  // source.
  zoom = 1.0;
  focus = 10;
  filmGauge = 35;
  filmOffset = 0;
  return *this;
}

Object3D::Pointer PerspectiveCamera::clone(bool recursive) const {
  auto camera = std::make_shared<PerspectiveCamera>();
  camera->copy(*this, recursive);
  return camera;
}

void PerspectiveCamera::updateProjectionMatrix() {
  const double nearPlane = near.value().toDouble();
  // Half the frustum height at the near plane, shrunk by zoom. For example, fov 90, near 1, zoom 1
  // and aspect 2 give top 1, height 2, width 4 and left -2, so x runs from -2 to 2 and y from -1
  // to 1.
  const double top = nearPlane * std::tan(MathUtils::DEG2RAD * 0.5 * fov.value().toDouble()) / zoom;
  const double height = 2 * top;
  const double width = aspect.value().toDouble() * height;
  const double left = -0.5 * width;
  projectionMatrix.makePerspective(left, left + width, top, top - height, nearPlane, far.value().toDouble());
  // The inverse is rebuilt from the new matrix on every call, so the two matrices always agree.
  projectionMatrixInverse.copy(projectionMatrix).invert();
}

platform::ValueMap PerspectiveCamera::toJSON(Object3dMeta* meta) const {
  platform::ValueMap json = Object3D::toJSON(meta);
  platform::ValueMap& object = json["object"].asMap();
  object["fov"] = fov.value().toValue();
  object["zoom"] = zoom;
  object["near"] = near.value().toValue();
  object["far"] = far.value().toValue();
  object["focus"] = focus.toValue();
  object["aspect"] = aspect.value().toValue();
  object["filmGauge"] = filmGauge.toValue();
  object["filmOffset"] = filmOffset.toValue();
  return json;
}

}  // namespace terravox::engine
