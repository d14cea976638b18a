#pragma once

#include <memory>

namespace terravox::engine {
class Camera;
class Object3D;
class WebGLRenderer;
}  // namespace terravox::engine

namespace terravox {

// Readies, a little each frame, what the frames of the next few steps will draw, so that no shown frame waits for
// a program to be finished for a new state. A light shown or hidden by distance changes the light counts every lit
// program is built for, and an object coming near or into view may bring a material not drawn yet; either makes
// the next frame build and first draw several programs, a stall of seconds on a software driver. Each frame (after
// its drawing) this looks at the objects and lights listed for hiding by distance: those that would show within
// `margin` world units of walking (night-only lights only while they shine), and the lights that would go out
// within that much. It makes the views those steps lead to, in this order: the near objects shown, from the
// camera and turned by a quarter, a half and three quarters; then with 1, 2 ... of the nearest lights shown; then
// with 1, 2 ... of the lights about to go out hidden. It runs the renderer's warm-up pass for the first view with
// pending work, for `share` of a frame's own time (at least `minimumShare` milliseconds), and puts every toggled
// object and the camera back as they were. A view whose pass leaves nothing pending is done until the player has
// moved a quarter of the margin or night falls or ends. Static, like the other frame-loop modules; UI thread only.
class DrawAhead {
 public:
  static void update(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                     const std::shared_ptr<engine::Camera>& camera);
  // Whether a view of the player's place is still to be readied (or none has been made yet).
  static bool pending();
  // Forgets the views (the page's close).
  static void reset();

  static inline double margin = 12;
  // The time a frame's warm-up may take: this share of a frame's own time (smoothed), and at least this much.
  static inline double share = 0.5;
  static inline double minimumShare = 20;
};

}  // namespace terravox
