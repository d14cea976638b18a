/*
 * Holds the player's scene camera and its view angles in static state. Setting the turn or the
 * pitch stores the value and at once rebuilds the camera's rotation from both angles.
 */
#include "terravox/Camera.h"

#include <numbers>
#include <stdexcept>
#include <utility>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/math/Euler.h"

namespace terravox {

void Camera::init(std::shared_ptr<engine::Camera> camera, double width, double height) {
  camera_ = std::move(camera);
  // Only the eye height is restored here. Turn and pitch keep their earlier values until the next
  // `setTurn` or `setPitch`.
  cameraoffset = 0.35;
  viewwidth = width;
  viewheight = height;
}

const std::shared_ptr<engine::Camera>& Camera::camera() {
  if (!camera_) throw std::logic_error("Camera: the game camera is used before Camera.init");
  return camera_;
}

void Camera::setTurn(double value) {
  turn = value;
  updateCamera();
}

void Camera::setPitch(double value) {
  pitch = value;
  updateCamera();
}

void Camera::updateCamera() {
  constexpr double degrees = std::numbers::pi / 180;
  // The camera is read through `camera()`, so this throws before `init`.
  camera()->setRotationFromEuler(engine::Euler(pitch * degrees, -turn * degrees, 0, "YXZ"));
}

void Camera::reset() {
  camera_.reset();
  cameraoffset = 0.35;
  turn = 0;
  pitch = 0;
  viewwidth = 0;
  viewheight = 0;
}

}  // namespace terravox
