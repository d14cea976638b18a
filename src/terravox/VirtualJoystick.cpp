/*
 * Moves the camera over the surface from keys and an on-screen stick, and turns or pitches it from
 * touch drags. Keys and stick directions are applied one after another, so several can add up in
 * one frame.
 */
#include "terravox/VirtualJoystick.h"

#include <cmath>

#include "platform/Console.h"
#include "terravox/Camera.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/Camera.h"

namespace terravox {

void VirtualJoystick::update(double dt) {
  // Caps the frame time at 0.05 s, so a slow frame moves no further than a 20 fps one.
  if (dt > 0.05) {
    platform::Console::print("capped frametime");
    dt = 0.05;
  }
  engine::Object3D& camera = *Camera::camera();
  camera.up.set(0, 1, 0);
  const double a = You::speed * You::speedfactor * dt;
  // The camera's up is reset before this check, so even an immobile player gets an upright camera.
  if (You::immobile) return;
  const double height = Camera::cameraoffset;
  if (keyboard.pressed("D") || keyboard.pressed("right")) Space::objLeftRightSurface(camera, a, height);
  if (keyboard.pressed("A") || keyboard.pressed("left")) Space::objLeftRightSurface(camera, -a, height);
  if (keyboard.pressed("W") || keyboard.pressed("up")) Space::objForwardSurface(camera, -a, height);
  if (keyboard.pressed("S") || keyboard.pressed("down")) Space::objForwardSurface(camera, a, height);
  if (const double r = right(); r > 0) Space::objLeftRightSurface(camera, a * r, height);
  if (const double r = left(); r > 0) Space::objLeftRightSurface(camera, -a * r, height);
  if (const double r = up(); r > 0) Space::objForwardSurface(camera, -a * r, height);
  if (const double r = down(); r > 0) Space::objForwardSurface(camera, a * r, height);
}

void VirtualJoystick::onTouchDown(double x, double y) {
  // While the stick is held, a new touch does not move the drag anchor.
  if (stickheld) return;
  lastx = x;
  lasty = y;
}

void VirtualJoystick::onTouch(double x, double y, double dt, double width, double height) {
  if (You::immobileturn) return;
  const double dx = lastx - x;
  const double dy = lasty - y;
  // Turning wins unless the drag is over six times taller than wide: dx 10, dy 50 gives 8.3 < 10,
  // so it turns.
  if (std::abs(dx) > std::abs(dy) / 6) {
    Camera::setTurn(Camera::turn - 30000 * dt * dx / width);
  } else {
    const double p = Camera::pitch + 30000 * dt * dy / height;
    // A pitch outside -25..25 is dropped, not clamped.
    if (p > -25 && p < 25) Camera::setPitch(p);
  }
  lastx = x;
  lasty = y;
}

void VirtualJoystick::onTouchUp() { platform::Console::print("tocuhup"); }

double VirtualJoystick::up() const {
  if (!stickheld) return 0;
  // Example: stick (0.3, -0.2) gives up 0.2 since 0.3 ≤ 0.4, and right gives 0.3 too, so a
  // diagonal moves on both axes.
  return sticky < 0 && std::abs(stickx) <= 2 * std::abs(sticky) ? std::abs(sticky) : 0;
}

double VirtualJoystick::down() const {
  if (!stickheld) return 0;
  return sticky > 0 && std::abs(stickx) <= 2 * std::abs(sticky) ? std::abs(sticky) : 0;
}

double VirtualJoystick::left() const {
  if (!stickheld) return 0;
  return stickx < 0 && std::abs(sticky) <= 2 * std::abs(stickx) ? std::abs(stickx) : 0;
}

double VirtualJoystick::right() const {
  if (!stickheld) return 0;
  return stickx > 0 && std::abs(sticky) <= 2 * std::abs(stickx) ? std::abs(stickx) : 0;
}

}  // namespace terravox
