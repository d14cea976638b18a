#pragma once

#include <cstdint>

#include "terravox/engine/renderers/webgl/BaseWebGLBufferRenderer.h"

namespace terravox::engine {

// Issues non-indexed draws: drawArrays(mode, start, count), then reports the draw to the statistics. See
// BaseWebGLBufferRenderer for ownership.
class WebGLBufferRenderer : public BaseWebGLBufferRenderer {
 public:
  using BaseWebGLBufferRenderer::BaseWebGLBufferRenderer;

  void render(int64_t start, int64_t count) override;
};

}  // namespace terravox::engine
