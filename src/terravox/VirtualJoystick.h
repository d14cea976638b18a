#pragma once

#include "terravox/Keyboard.h"

namespace terravox {

// Walks the player (the game camera) from the keys held, once per frame, and turns or tilts the view while a
// pointer is dragged over the game view. It also carries the state of an on-screen stick with its four direction
// readings, which nothing sets in the game as built. The world assembly makes one and wires the input adapter's
// key and pointer events to it; the game page's render step calls `update`.
//
// Owns its `keyboard`. Uses `You` (speed, flags), `Camera` (heading, pitch, eye height) and `Space` (steps on the
// ground); `update` and `onTouch` throw std::logic_error before `Camera.init`. UI thread only.
class VirtualJoystick {
 public:
  VirtualJoystick() = default;

  // Moves the camera for one frame of `dt` seconds (capped at 0.05 s with "capped frametime").
  void update(double dt);
  void onTouchDown(double x, double y);
  // One drag step: a mostly sideways move turns the heading, a nearly vertical one tilts the view within
  // -25 to 25 degrees (a step beyond is dropped).
  void onTouch(double x, double y, double dt, double width, double height);
  void onTouchUp();

  double up() const;
  double down() const;
  double left() const;
  double right() const;

  Keyboard keyboard;
  int joysticksize = 320;
  double lastx = 0;
  double lasty = 0;
  bool stickheld = false;
  double stickx = 0;
  double sticky = 0;
};

}  // namespace terravox
