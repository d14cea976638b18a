#pragma once

#include <cstdint>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

// The renderer's statistics: how many geometries and GL textures are alive, and for the last render call how many
// draw calls it issued and how many triangles, lines and points they drew, plus a frame counter that rises by one
// per render call (the per-frame buffer upload keys on it). The buffer renderers report every draw here; the
// geometry and texture managers keep the `memory` counts. Owned by the renderer; UI thread only.
class WebGLInfo {
 public:
  struct Memory {
    // Live geometries known to the renderer.
    int64_t geometries = 0;
    // GL textures that exist (shared textures count once; render targets count their colour texture).
    int64_t textures = 0;
  };
  struct Render {
    // Render calls so far, nested ones (effects drawing into their own targets) included.
    int64_t frame = 0;
    int64_t calls = 0;
    // Counts of the last render call; triangles and lines may be fractional (36 indices are 12 triangles, 4 are
    // 1.333...).
    double triangles = 0;
    double points = 0;
    double lines = 0;
  };

  explicit WebGLInfo(terravox_gl::OpenGLContextDesktop& gl) : gl_(gl) {}

  Memory memory;
  Render render;

  // Accounts one draw call of `count` vertices or indices with GL primitive `mode`. An unknown mode is counted as
  // a call and reported on the console ("ENGINE.WebGLInfo: Unknown draw mode: ").
  void update(int64_t count, int mode);
  // Starts a new render call's counts: "frame" + 1, the per-render counters 0. `memory` is never reset.
  void reset();

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
};

}  // namespace terravox::engine
