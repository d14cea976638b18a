#pragma once

#include <memory>

namespace terravox::engine {
class Camera;
}

namespace terravox {

// The player's view, distinct from the engine's cameras: the scene camera (the player's eyes), the heading and
// pitch in degrees from which its rotation is set, the eye height above the ground and the view size. Heading 0
// looks towards world +y (north), 90 towards +x; a positive pitch looks up. The world assembly calls `init`; the
// joystick, the lerps and the scripts turn the view through `setTurn` and `setPitch`.
//
// All static. Reading the camera before `init` throws std::logic_error. UI thread only.
class Camera {
 public:
  static void init(std::shared_ptr<engine::Camera> camera, double width, double height);
  // The scene camera; std::logic_error before `init`.
  static const std::shared_ptr<engine::Camera>& camera();
  static bool isInitialised() { return camera_ != nullptr; }
  // Stores the value as given (370 stays 370) and turns the scene camera.
  static void setTurn(double value);
  static void setPitch(double value);
  // Rotation = Euler(pitch, -turn, 0, "YXZ") in radians: a turn about the world's up axis, then a tilt.
  static void updateCamera();
  // Forgets the camera and restores the starting values.
  static void reset();

  static inline double cameraoffset = 0.35;
  static inline double turn = 0;
  static inline double pitch = 0;
  static inline double viewwidth = 0;
  static inline double viewheight = 0;

 private:
  static inline std::shared_ptr<engine::Camera> camera_;
};

}  // namespace terravox
