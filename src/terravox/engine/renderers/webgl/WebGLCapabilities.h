#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class WebGLExtensions;

// The GL limits the renderer works within and its fixed capability flags. The renderer runs on a WebGL2-shaped
// context over desktop GL, so everything WebGL2 guarantees is taken as present (draw buffers, float textures) and
// only the numeric limits are asked of GL, once, at construction; the anisotropy limit is asked at its first use.
// Readers: the texture manager (units, sizes, samples, anisotropy), the program cache (precision, vertex textures,
// logarithmic depth), the morph targets and shadow maps (texture size).
//
// Owned by the renderer; UI thread only. The constructor throws platform::ValueError when the "precision"
// parameter is not a string, and whatever the gl object throws for a limit it cannot answer.
class WebGLCapabilities {
 public:
  // `parameters` are the renderer's construction parameters; "precision" and "logarithmicDepthBuffer" are read.
  WebGLCapabilities(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions,
                    const platform::ValueMap& parameters);
  WebGLCapabilities(const WebGLCapabilities&) = delete;
  WebGLCapabilities& operator=(const WebGLCapabilities&) = delete;

  const bool isWebGL2 = true;
  const platform::ValueMap parameters;
  // Shader precision in use: always "highp" (another requested precision is reported and replaced).
  std::string precision;
  const std::string supportedPrecision = "highp";
  bool logarithmicDepthBuffer = false;
  // Fragment-stage texture units (MAX_TEXTURE_IMAGE_UNITS).
  int maxTextures = 0;
  int maxVertexTextureUnits = 0;
  int maxTextureSize = 0;
  int maxCubemapSize = 0;
  bool vertexTextures = false;
  bool fragmentFloatTextures = true;
  bool floatVertexTextures = false;
  int maxSamples = 0;

  // Always true: every WebGL2 context can choose its draw buffers.
  bool drawBuffers() const { return true; }
  // The driver's anisotropy limit, asked of GL at the first call only.
  int getMaxAnisotropy();

  terravox_gl::OpenGLContextDesktop& gl() const { return gl_; }
  WebGLExtensions& extensions() const { return extensions_; }

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
  WebGLExtensions& extensions_;
  std::optional<int> cachedMaxAnisotropy_;
};

}  // namespace terravox::engine
