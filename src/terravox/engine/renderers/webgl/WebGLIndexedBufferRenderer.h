#pragma once

#include <cstdint>

#include "terravox/engine/renderers/webgl/BaseWebGLBufferRenderer.h"

namespace terravox::engine {

// Issues indexed draws from the bound element buffer: drawElements(mode, count, type, start x bytesPerElement),
// the last argument being the byte offset of the first index, then reports the draw to the statistics. The index
// type is set anew before each indexed draw. See BaseWebGLBufferRenderer for ownership.
class WebGLIndexedBufferRenderer : public BaseWebGLBufferRenderer {
 public:
  using BaseWebGLBufferRenderer::BaseWebGLBufferRenderer;
  using BaseWebGLBufferRenderer::setIndex;

  void setIndex(int type, int bytesPerElement) override;
  void render(int64_t start, int64_t count) override;

  int type() const { return type_; }
  int bytesPerElement() const { return bytesPerElement_; }

 private:
  int type_ = terravox_gl::OpenGLContextDesktop::UNSIGNED_SHORT;
  int bytesPerElement_ = 2;
};

}  // namespace terravox::engine
