/*
 * Builds a render state's lights manager from the capabilities and empties its light lists between
 * render calls.
 */
#include "terravox/engine/renderers/webgl/WebGLRenderState.h"

namespace terravox::engine {

WebGLRenderState::WebGLRenderState(WebGLExtensions* /*extensions*/, WebGLCapabilities* capabilities)
    : lights(capabilities) {}

void WebGLRenderState::init() {
  lightsArray.clear();
  shadowsArray.clear();
}

}  // namespace terravox::engine
