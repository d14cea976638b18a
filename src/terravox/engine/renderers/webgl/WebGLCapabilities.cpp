/*
 * Fixes the shader precision and the logarithmic-depth flag from the construction parameters, and
 * asks GL for every numeric limit once, in the constructor. Only the anisotropy limit is asked
 * lazily and then kept.
 */
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"

#include "platform/Console.h"

namespace terravox::engine {

namespace {

// Wraps getParameter so that each limit reads as a plain int.
int limit(terravox_gl::OpenGLContextDesktop& gl, int name) {
  return static_cast<int>(gl.getParameter(name).asInt());
}

}  // namespace

WebGLCapabilities::WebGLCapabilities(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions,
                                     const platform::ValueMap& parameters)
    : parameters(parameters), gl_(gl), extensions_(extensions) {
  const platform::Value* requested = parameters.find("precision");
  // A missing or null "precision" falls back to the supported one, so only an explicitly requested
  // other value reaches the warning below.
  precision = requested != nullptr && !requested->isNull() ? requested->asString() : supportedPrecision;
  if (precision != supportedPrecision) {
    platform::Console::print("ENGINE.WebGLRenderer: " + precision + " not supported, using " + supportedPrecision +
                             " instead.");
    precision = supportedPrecision;
  }
  const platform::Value* logarithmic = parameters.find("logarithmicDepthBuffer");
  // Only a boolean true turns it on; a missing key or a value of another type leaves it off
  // instead of throwing.
  logarithmicDepthBuffer = logarithmic != nullptr && logarithmic->isBool() && logarithmic->asBool();

  maxTextures = limit(gl, gl.MAX_TEXTURE_IMAGE_UNITS);
  maxVertexTextureUnits = limit(gl, gl.MAX_VERTEX_TEXTURE_IMAGE_UNITS);
  maxTextureSize = limit(gl, gl.MAX_TEXTURE_SIZE);
  maxCubemapSize = limit(gl, gl.MAX_CUBE_MAP_TEXTURE_SIZE);
  // Vertex textures count as available when at least one vertex texture unit exists, and float
  // vertex textures follow the same flag.
  vertexTextures = maxVertexTextureUnits > 0;
  fragmentFloatTextures = true;
  floatVertexTextures = vertexTextures;
  maxSamples = limit(gl, gl.MAX_SAMPLES);
}

int WebGLCapabilities::getMaxAnisotropy() {
  // The optional stays empty until the first call, so even a reported limit of 0 is cached after
  // one query.
  if (!cachedMaxAnisotropy_) {
    // The binding answers with the driver's real-valued limit (1.0 without anisotropic filtering).
    cachedMaxAnisotropy_ = static_cast<int>(gl_.getParameter(gl_.MAX_TEXTURE_MAX_ANISOTROPY_EXT).asDouble());
  }
  return *cachedMaxAnisotropy_;
}

}  // namespace terravox::engine
