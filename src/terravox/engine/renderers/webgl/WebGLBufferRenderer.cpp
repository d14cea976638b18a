/*
 * Draws with drawArrays in the renderer's current mode, narrowing start and count to the int GL
 * takes, then reports count and mode to the statistics.
 */
#include "terravox/engine/renderers/webgl/WebGLBufferRenderer.h"

#include "terravox/engine/renderers/webgl/WebGLInfo.h"

namespace terravox::engine {

void WebGLBufferRenderer::render(int64_t start, int64_t count) {
  gl_.drawArrays(mode_, static_cast<int>(start), static_cast<int>(count));
  info_.update(count, mode_);
}

}  // namespace terravox::engine
