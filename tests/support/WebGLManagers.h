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

namespace terravox_test {

using WebGLLimits = std::initializer_list<std::pair<const int, platform::Value>>;

// The renderer's GL managers (extension registry, capabilities, state cache, property table, conversion,
// statistics and texture manager), made as the renderer makes them, on the recording gl object with the given
// limits in place of its defaults; the construction calls are cleared. For call-sequence tests of the renderer's
// managers and of the code built on them.
struct WebGLManagers {
  explicit WebGLManagers(WebGLLimits limits = {}) : limitsSet(setLimits(gl, limits)) { gl.clearCalls(); }

  static bool setLimits(RecordingGl& gl, WebGLLimits limits) {
    for (const auto& [name, value] : limits) gl.parameters[name] = value;
    return true;
  }

  RecordingGl gl;
  bool limitsSet;
  terravox::engine::WebGLExtensions extensions{gl};
  terravox::engine::WebGLCapabilities capabilities{gl, extensions, {}};
  terravox::engine::WebGLState state{gl, capabilities};
  terravox::engine::WebGLProperties properties;
  terravox::engine::WebGLUtils utils{gl, extensions, capabilities};
  terravox::engine::WebGLInfo info{gl};
  terravox::engine::WebGLTextures textures{gl, extensions, state, properties, capabilities, utils, info};
};

// A w x h image of RGBA bytes, all zero.
inline std::shared_ptr<terravox::engine::ImageElement> rgbaImage(int width, int height) {
  return std::make_shared<terravox::engine::ImageElement>(
      std::make_shared<terravox_gl::Uint8Array>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4), width,
      height);
}

}  // namespace terravox_test
