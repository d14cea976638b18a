#pragma once

namespace terravox_gl {

// Common base of the GL holder objects (OpenGLES); declares nothing of its own.
class OpenGLBase {
 public:
  virtual ~OpenGLBase() = default;
};

}  // namespace terravox_gl
