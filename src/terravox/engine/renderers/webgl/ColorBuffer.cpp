#include "terravox/engine/renderers/webgl/ColorBuffer.h"

namespace terravox::engine {

void ColorBuffer::setMask(bool colorMask) {
  ++changes_;
  if (currentColorMask_ == colorMask) return;
  gl_.colorMask(colorMask, colorMask, colorMask, colorMask);
  currentColorMask_ = colorMask;
}

void ColorBuffer::setClear(double r, double g, double b, double a, bool premultipliedAlpha) {
  ++changes_;
  if (premultipliedAlpha) {
    r *= a;
    g *= a;
    b *= a;
  }
  color_.set(r, g, b, a);
  if (!currentColorClear_.equals(color_)) {
    gl_.clearColor(r, g, b, a);
    currentColorClear_.copy(color_);
  }
}

void ColorBuffer::reset() {
  ++changes_;
  currentColorMask_.reset();
  // No clear colour has a negative channel, so the next setClear always reaches GL.
  currentColorClear_.set(-1, 0, 0, 0);
}

}  // namespace terravox::engine
