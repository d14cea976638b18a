#pragma once

#include <optional>

#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class WebGLCapabilities;
class WebGLExtensions;

// The one place where the engine's codes for texel types and pixel formats (1009 unsigned byte, 1023 RGBA, ...)
// become GL enums. The texture manager converts a texture's format and type before every upload and for every
// render-target attachment; the transmission pass asks whether half floats convert. Blend codes are converted by
// the state cache, wraps and filters by the texture manager.
//
// Owned by the renderer; UI thread only. Throws nothing.
class WebGLUtils {
 public:
  WebGLUtils(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions, WebGLCapabilities& capabilities)
      : gl_(gl), extensions_(extensions), capabilities_(capabilities) {}
  WebGLUtils(const WebGLUtils&) = delete;
  WebGLUtils& operator=(const WebGLUtils&) = delete;

  const bool isWebGL2 = true;

  // The GL enum of an engine type or format code, or nothing for a code without one. RGB (1022) is reported on the
  // console at every conversion and becomes RGBA. Compressed formats and sRGB-alpha (1035) convert only when the
  // registry reports their extension (never on a desktop driver, which lists "GL_" names); `encoding` 3001 then
  // selects the sRGB variant.
  std::optional<int> convert(int code, std::optional<int> encoding = std::nullopt);

  terravox_gl::OpenGLContextDesktop& gl() const { return gl_; }
  WebGLCapabilities& capabilities() const { return capabilities_; }

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
  WebGLExtensions& extensions_;
  WebGLCapabilities& capabilities_;
};

}  // namespace terravox::engine
