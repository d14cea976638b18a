#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/Value.h"
#include "support/RecordingGl.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/renderers/webgl/WebGLState.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/renderers/webgl/WebGLUtils.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine::webgl_test {

using Limits = std::initializer_list<std::pair<const int, platform::Value>>;

// The texture manager and the managers under it, made as the renderer makes them, on the recording gl object
// with the given limits in place of its defaults; the construction calls are cleared.
struct Managers {
  explicit Managers(Limits limits = {}) : limitsSet(setLimits(gl, limits)) { gl.clearCalls(); }

  static bool setLimits(terravox_test::RecordingGl& gl, Limits limits) {
    for (const auto& [name, value] : limits) gl.parameters[name] = value;
    return true;
  }

  terravox_test::RecordingGl gl;
  bool limitsSet;
  WebGLExtensions extensions{gl};
  WebGLCapabilities capabilities{gl, extensions, {}};
  WebGLState state{gl, capabilities};
  WebGLProperties properties;
  WebGLUtils utils{gl, extensions, capabilities};
  WebGLInfo info{gl};
  WebGLTextures textures{gl, extensions, state, properties, capabilities, utils, info};
};

// A w x h image of RGBA bytes, all zero.
inline std::shared_ptr<ImageElement> rgbaImage(int width, int height) {
  return std::make_shared<ImageElement>(
      std::make_shared<terravox_gl::Uint8Array>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4), width,
      height);
}

}  // namespace terravox::engine::webgl_test
