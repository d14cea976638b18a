/*
 * Keeps the element type and size for the bound index and draws from it, turning the first index
 * into a byte offset.
 */
#include "terravox/engine/renderers/webgl/WebGLIndexedBufferRenderer.h"

#include "terravox/engine/renderers/webgl/WebGLInfo.h"

namespace terravox::engine {

void WebGLIndexedBufferRenderer::setIndex(int type, int bytesPerElement) {
  type_ = type;
  bytesPerElement_ = bytesPerElement;
}

void WebGLIndexedBufferRenderer::render(int64_t start, int64_t count) {
  // Start 6 with 2-byte indices gives byte offset 12.
  gl_.drawElements(mode_, static_cast<int>(count), type_, start * bytesPerElement_);
  info_.update(count, mode_);
}

}  // namespace terravox::engine
