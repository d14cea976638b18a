/*
 * Keeps the last stencil state sent to GL and skips any call that would send the same again. Each
 * setter compares its arguments with the cached optionals and calls GL only on a difference. Every
 * call, whether sent or skipped, raises changes_.
 */
#include "terravox/engine/renderers/webgl/StencilBuffer.h"

namespace terravox::engine {

// The test switch is not cached here; every call goes to the owner's enable_ or disable_
// callbacks.
void StencilBuffer::setTest(bool stencilTest) {
  ++changes_;
  if (stencilTest) {
    enable_(gl_.STENCIL_TEST);
  } else {
    disable_(gl_.STENCIL_TEST);
  }
}

void StencilBuffer::setMask(uint32_t stencilMask) {
  ++changes_;
  if (currentStencilMask_ == stencilMask) return;
  gl_.stencilMask(stencilMask);
  currentStencilMask_ = stencilMask;
}

// The three values are compared together. A change to any one of them, say only the ref going from
// 1 to 2, sends all three again in one stencilFunc call.
void StencilBuffer::setFunc(int stencilFunc, int stencilRef, uint32_t stencilMask) {
  ++changes_;
  if (currentStencilFunc_ == stencilFunc && currentStencilRef_ == stencilRef &&
      currentStencilFuncMask_ == stencilMask) {
    return;
  }
  gl_.stencilFunc(stencilFunc, stencilRef, stencilMask);
  currentStencilFunc_ = stencilFunc;
  currentStencilRef_ = stencilRef;
  currentStencilFuncMask_ = stencilMask;
}

void StencilBuffer::setOp(int stencilFail, int stencilZFail, int stencilZPass) {
  ++changes_;
  if (currentStencilFail_ == stencilFail && currentStencilZFail_ == stencilZFail &&
      currentStencilZPass_ == stencilZPass) {
    return;
  }
  gl_.stencilOp(stencilFail, stencilZFail, stencilZPass);
  currentStencilFail_ = stencilFail;
  currentStencilZFail_ = stencilZFail;
  currentStencilZPass_ = stencilZPass;
}

void StencilBuffer::setClear(int stencil) {
  ++changes_;
  if (currentStencilClear_ == stencil) return;
  gl_.clearStencil(stencil);
  currentStencilClear_ = stencil;
}

// Empty optionals match no value, so after a reset even a setMask(255) equal to what GL holds is
// sent again.
void StencilBuffer::reset() {
  ++changes_;
  currentStencilMask_.reset();
  currentStencilFunc_.reset();
  currentStencilRef_.reset();
  currentStencilFuncMask_.reset();
  currentStencilFail_.reset();
  currentStencilZFail_.reset();
  currentStencilZPass_.reset();
  currentStencilClear_.reset();
}

}  // namespace terravox::engine
