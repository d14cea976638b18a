#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
// object, the camera's turn and the world matrices of the camera and what it carries back as they were. A frame's
// own time runs from `frameStarted` to `update`, so the pauses between frames (an unfocused or minimised window)
// never count; the budget follows the median of the last few frames, each counted up to `longestFrame`, so one slow
// frame does not change it. The first frame after `reset` readies nothing: its time is mostly the building of what
// it draws. A view whose pass leaves nothing pending is done until the player has moved a quarter of the margin or
// night falls or ends. Static, like the other frame-loop modules; UI thread only.
class DrawAhead {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // One view ahead: the objects whose visibility it sets, how far it is turned from the camera's heading (radians,
  // about the up axis), and whether its warm-up pass left nothing pending.
  struct View {
    std::vector<std::pair<Pointer, bool>> visibility;
    double turn = 0;
    bool done = false;
  };
  // A warm-up pass an update ran: which of `views()` and with how many milliseconds.
  struct Pass {
    size_t view = 0;
    double budgetMilliseconds = 0;
  };

  // Marks the start of a frame; the frame loop calls it before the frame's first step.
  static void frameStarted();
  // After the frame's drawing: takes the frame's own time and runs at most one warm-up pass.
  static void update(engine::WebGLRenderer& renderer, const Pointer& scene,
                     const std::shared_ptr<engine::Camera>& camera);
  // Whether a view of the player's place is still to be readied (or none has been made yet).
  static bool pending();
  // Forgets the views and the frames' times (the page's close and its disposal).
  static void reset();

  // For tests and profiling: the views of the player's place in order, and the pass the last update ran (none
  // when it ran none).
  static const std::vector<View>& views();
  static std::optional<Pass> lastPass();

  static inline double margin = 12;
  // The time a frame's warm-up may take: this share of a frame's own time, and at least this much.
  static inline double share = 0.5;
  static inline double minimumShare = 20;
  // A frame counts at most this long: a frame of seconds is a stall, not a pace to keep.
  static inline double longestFrame = 250;
  // What frames are timed with, in milliseconds; tests put a clock of their own.
  static inline std::function<double()> clock = [] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
};

}  // namespace terravox
