/*
 * Defines the base draw issuer's index setter, which rejects every call made on the non-indexed
 * kind.
 */
#include "terravox/engine/renderers/webgl/BaseWebGLBufferRenderer.h"

#include <stdexcept>
#include <string>

namespace terravox::engine {

void BaseWebGLBufferRenderer::setIndex(int type, int) {
  throw std::logic_error(" BaseWebGLBufferRenderer.setIndex value: " + std::to_string(type) + "  ");
}

}  // namespace terravox::engine
