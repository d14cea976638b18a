/*
 * Caches the last depth mask, comparison and clear depth sent to GL as optionals. Each setter
 * skips the GL call when the new value matches the cached one, and reset empties all three so that
 * the next calls always reach GL.
 */
#include "terravox/engine/renderers/webgl/DepthBuffer.h"

#include <stdexcept>
#include <string>

namespace terravox::engine {

void DepthBuffer::setTest(bool depthTest) {
  ++changes_;
  // The test switch keeps no cache here; deduplication is left to the owning state's enable and
  // disable.
  if (depthTest) {
    enable_(gl_.DEPTH_TEST);
  } else {
    disable_(gl_.DEPTH_TEST);
  }
}

void DepthBuffer::setMask(bool depthMask) {
  ++changes_;
  if (currentDepthMask_ == depthMask) return;
  gl_.depthMask(depthMask);
  currentDepthMask_ = depthMask;
}

void DepthBuffer::setFunc(int depthFunc) {
  ++changes_;
  if (currentDepthFunc_ == depthFunc) return;
  using GL = terravox_gl::OpenGLContextDesktop;
  static constexpr int comparisons[] = {GL::NEVER,  GL::ALWAYS, GL::LESS,    GL::LEQUAL,
                                        GL::EQUAL,  GL::GEQUAL, GL::GREATER, GL::NOTEQUAL};
  // The range check runs only for a code that differs from the cached one, and a bad code throws
  // before anything is sent or cached.
  if (depthFunc < 0 || depthFunc >= static_cast<int>(std::size(comparisons))) {
    throw std::invalid_argument("ENGINE.WebGLState: Invalid depth function: " + std::to_string(depthFunc));
  }
  gl_.depthFunc(comparisons[depthFunc]);
  currentDepthFunc_ = depthFunc;
}

void DepthBuffer::setClear(double depth) {
  ++changes_;
  if (currentDepthClear_ == depth) return;
  gl_.clearDepth(depth);
  currentDepthClear_ = depth;
}

void DepthBuffer::reset() {
  ++changes_;
  currentDepthMask_.reset();
  currentDepthFunc_.reset();
  currentDepthClear_.reset();
}

}  // namespace terravox::engine
