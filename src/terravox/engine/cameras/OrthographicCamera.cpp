/*
 * Orthographic camera. The view box, near and far live in Camera's optional fields and are read
 * with value(), so each must be set before updateProjectionMatrix or toJSON runs, or
 * std::bad_optional_access is thrown. The constructor sets all six and then builds the projection,
 * and copy carries the six over from another OrthographicCamera.
 */
#include "terravox/engine/cameras/OrthographicCamera.h"

#include <memory>
#include <stdexcept>

namespace terravox::engine {

OrthographicCamera::OrthographicCamera(Number left, Number right, Number top, Number bottom, Number near, Number far) {
  type = "OrthographicCamera";
  this->left = left;
  this->right = right;
  this->top = top;
  this->bottom = bottom;
  this->near = near;
  this->far = far;
  updateProjectionMatrix();
}

Object3D& OrthographicCamera::copy(const Object3D& source, bool recursive) {
  const auto* camera = dynamic_cast<const OrthographicCamera*>(&source);
  if (camera == nullptr) {
    throw std::invalid_argument("OrthographicCamera.copy: the source " + source.type + " is not an OrthographicCamera");
  }
  // Camera::copy brings over the source's projection and its inverse, and this copy does not
  // recompute them.
  Camera::copy(source, recursive);
  left = camera->left;
  right = camera->right;
  top = camera->top;
  bottom = camera->bottom;
  near = camera->near;
  far = camera->far;
  zoom = 1.0;
  return *this;
}

Object3D::Pointer OrthographicCamera::clone(bool recursive) const {
  auto camera = std::make_shared<OrthographicCamera>();
  camera->copy(*this, recursive);
  return camera;
}

void OrthographicCamera::updateProjectionMatrix() {
  const double l = left.value().toDouble(), r = right.value().toDouble(), t = top.value().toDouble(),
               b = bottom.value().toDouble();
  // Zoom shrinks the half extents about the box centre. For example, left -1, right 1, top 1 and
  // bottom -1 at zoom 2 give dx = dy = 0.5, cx = cy = 0, and a box from -0.5 to 0.5 both ways.
  const double dx = (r - l) / (2 * zoom);
  const double dy = (t - b) / (2 * zoom);
  const double cx = (r + l) / 2;
  const double cy = (t + b) / 2;
  projectionMatrix.makeOrthographic(cx - dx, cx + dx, cy + dy, cy - dy, near.value().toDouble(),
                                    far.value().toDouble());
  // The inverse is what unproject reads, so it is refreshed together with the projection.
  projectionMatrixInverse.copy(projectionMatrix).invert();
}

platform::ValueMap OrthographicCamera::toJSON(Object3dMeta* meta) const {
  platform::ValueMap json = Object3D::toJSON(meta);
  // The seven values are added to the "object" record that the node serialisation returns.
  platform::ValueMap& object = json["object"].asMap();
  object["zoom"] = zoom;
  object["left"] = left.value().toValue();
  object["right"] = right.value().toValue();
  object["top"] = top.value().toValue();
  object["bottom"] = bottom.value().toValue();
  object["near"] = near.value().toValue();
  object["far"] = far.value().toValue();
  return json;
}

}  // namespace terravox::engine
