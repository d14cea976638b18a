#pragma once

namespace terravox_gl {

// GL enum names of the anisotropic filtering extension, read by the renderer from the gl object
// (gl.TEXTURE_MAX_ANISOTROPY_EXT). Root of the constant classes that OpenGLContextDesktop inherits.
class OpenGLEXTConstant {
 public:
  static constexpr int MAX_TEXTURE_MAX_ANISOTROPY_EXT = 34047;
  static constexpr int TEXTURE_MAX_ANISOTROPY_EXT = 34046;
};

}  // namespace terravox_gl
