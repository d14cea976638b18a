#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "terravox/engine/math/Vector4.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

// The state cache's record of the colour buffer: its write mask and clear colour, sent to GL only when they
// change. Made and owned by WebGLState (reached through `WebGLState::buffers`); UI thread only.
class ColorBuffer {
 public:
  // `enable` and `disable` are the owning state's capability switches.
  ColorBuffer(terravox_gl::OpenGLContextDesktop& gl, std::function<void(int)> enable, std::function<void(int)> disable)
      : gl_(gl), enable_(std::move(enable)), disable_(std::move(disable)) {}

  // Writes to all four channels on or off.
  void setMask(bool colorMask);
  // The clear colour; with `premultipliedAlpha` the colour channels are multiplied by `a` first.
  void setClear(double r, double g, double b, double a, bool premultipliedAlpha = false);
  // Forgets what was sent, so the next mask and clear colour reach GL.
  void reset();
  // Rises with every call that may change what this buffer believes GL holds.
  uint64_t changes() const { return changes_; }

  // The clear colour last requested.
  const Vector4& color() const { return color_; }

 private:
  uint64_t changes_ = 0;
  terravox_gl::OpenGLContextDesktop& gl_;
  std::function<void(int)> enable_;
  std::function<void(int)> disable_;
  Vector4 color_{0, 0, 0, 1};
  std::optional<bool> currentColorMask_;
  Vector4 currentColorClear_{0, 0, 0, 0};
};

}  // namespace terravox::engine
