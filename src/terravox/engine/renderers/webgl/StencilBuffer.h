#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

// The state cache's record of the stencil buffer: test switch, write mask, function, operations and clear value,
// sent to GL only when they change. Functions and operations are GL enums (519 ALWAYS, 7680 KEEP). Made and owned
// by WebGLState; UI thread only.
class StencilBuffer {
 public:
  // `enable` and `disable` are the owning state's capability switches (the stencil test goes through them).
  StencilBuffer(terravox_gl::OpenGLContextDesktop& gl, std::function<void(int)> enable,
                std::function<void(int)> disable)
      : gl_(gl), enable_(std::move(enable)), disable_(std::move(disable)) {}

  void setTest(bool stencilTest);
  void setMask(uint32_t stencilMask);
  void setFunc(int stencilFunc, int stencilRef, uint32_t stencilMask);
  void setOp(int stencilFail, int stencilZFail, int stencilZPass);
  void setClear(int stencil);
  // Forgets what was sent.
  void reset();
  // Rises with every call that may change what this buffer believes GL holds.
  uint64_t changes() const { return changes_; }

 private:
  uint64_t changes_ = 0;
  terravox_gl::OpenGLContextDesktop& gl_;
  std::function<void(int)> enable_;
  std::function<void(int)> disable_;
  std::optional<uint32_t> currentStencilMask_;
  std::optional<int> currentStencilFunc_;
  std::optional<int> currentStencilRef_;
  std::optional<uint32_t> currentStencilFuncMask_;
  std::optional<int> currentStencilFail_;
  std::optional<int> currentStencilZFail_;
  std::optional<int> currentStencilZPass_;
  std::optional<int> currentStencilClear_;
};

}  // namespace terravox::engine
