/*
 * Adds each draw's primitive counts to the per-render counters and clears those counters when a
 * new render call begins.
 */
#include "terravox/engine/renderers/webgl/WebGLInfo.h"

#include <string>

#include "platform/Console.h"

namespace terravox::engine {

void WebGLInfo::update(int64_t count, int mode) {
  render.calls += 1;
  const auto amount = static_cast<double>(count);
  if (mode == gl_.TRIANGLES) {
    render.triangles += amount / 3;
  } else if (mode == gl_.LINES) {
    render.lines += amount / 2;
  } else if (mode == gl_.LINE_STRIP) {
    // A strip of n vertices draws n - 1 segments and a loop draws n, so 5 vertices give 4 and 5
    // lines.
    render.lines += amount - 1;
  } else if (mode == gl_.LINE_LOOP) {
    render.lines += amount;
  } else if (mode == gl_.POINTS) {
    render.points += amount;
  } else {
    platform::Console::print("ENGINE.WebGLInfo: Unknown draw mode: " + std::to_string(mode) + " ");
  }
}

void WebGLInfo::reset() {
  render.frame += 1;
  render.calls = 0;
  render.triangles = 0;
  render.points = 0;
  render.lines = 0;
}

}  // namespace terravox::engine
