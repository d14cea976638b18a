#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/renderers/webgl/WebGLLights.h"

namespace terravox::engine {

class Camera;
class Light;
class WebGLCapabilities;
class WebGLExtensions;

// The lights and shadow-casting lights that one render call collected, with the WebGLLights that turns them into
// uniforms. Made and owned by WebGLRenderStates, one per scene and render-call depth, and reused from call to
// call. `setupLights` passes on the exception of WebGLLights::setup.
class WebGLRenderState {
 public:
  // What a draw reads of the render state: the lights manager and the shadow casters, both the state's own.
  struct RenderState {
    WebGLLights& lights;
    std::vector<std::shared_ptr<Light>>& shadowsArray;
  };

  WebGLRenderState(WebGLExtensions* extensions, WebGLCapabilities* capabilities);
  WebGLRenderState(const WebGLRenderState&) = delete;
  WebGLRenderState& operator=(const WebGLRenderState&) = delete;

  void init();
  void pushLight(std::shared_ptr<Light> light) { lightsArray.push_back(std::move(light)); }
  void pushShadow(std::shared_ptr<Light> light) { shadowsArray.push_back(std::move(light)); }
  void setupLights() { lights.setup(lightsArray); }
  void setupLightsView(const Camera& camera) { lights.setupView(lightsArray, camera); }
  RenderState state() { return {lights, shadowsArray}; }

  WebGLLights lights;
  std::vector<std::shared_ptr<Light>> lightsArray;
  std::vector<std::shared_ptr<Light>> shadowsArray;
};

}  // namespace terravox::engine
