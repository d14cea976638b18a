#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

// The state cache's record of the depth buffer: test switch, write mask, comparison and clear depth, sent to GL
// only when they change. Made and owned by WebGLState; UI thread only. Throws std::invalid_argument for a depth
// function code outside the engine's eight.
class DepthBuffer {
 public:
  // `enable` and `disable` are the owning state's capability switches (the depth test goes through them).
  DepthBuffer(terravox_gl::OpenGLContextDesktop& gl, std::function<void(int)> enable, std::function<void(int)> disable)
      : gl_(gl), enable_(std::move(enable)), disable_(std::move(disable)) {}

  void setTest(bool depthTest);
  void setMask(bool depthMask);
  // An engine depth function code: 0 never, 1 always, 2 less, 3 less-or-equal (the one in use), 4 equal,
  // 5 greater-or-equal, 6 greater, 7 not equal.
  void setFunc(int depthFunc);
  void setClear(double depth);
  // Forgets what was sent.
  void reset();
  // Rises with every call that may change what this buffer believes GL holds.
  uint64_t changes() const { return changes_; }

 private:
  uint64_t changes_ = 0;
  terravox_gl::OpenGLContextDesktop& gl_;
  std::function<void(int)> enable_;
  std::function<void(int)> disable_;
  std::optional<bool> currentDepthMask_;
  std::optional<int> currentDepthFunc_;
  std::optional<double> currentDepthClear_;
};

}  // namespace terravox::engine
