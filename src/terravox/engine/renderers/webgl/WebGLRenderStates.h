#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/renderers/webgl/WebGLRenderState.h"

namespace terravox::engine {

// The renderer's render states, one per scene and render-call depth, so that a nested render collects its own
// lights. States are made on first request and reused; the table does not keep scenes alive. Owned by the
// renderer. Throws nothing.
class WebGLRenderStates {
 public:
  WebGLRenderStates(WebGLExtensions* extensions, WebGLCapabilities* capabilities)
      : extensions_(extensions), capabilities_(capabilities) {}
  WebGLRenderStates(const WebGLRenderStates&) = delete;
  WebGLRenderStates& operator=(const WebGLRenderStates&) = delete;

  // The scene's state at `renderCallDepth`, made when the scene has fewer states. The reference stays valid until
  // `dispose` or the scene's destruction.
  WebGLRenderState& get(const WeakMapKey& scene, size_t renderCallDepth = 0);
  // Forgets every state.
  void dispose() { states_.clear(); }

 private:
  WebGLExtensions* extensions_;
  WebGLCapabilities* capabilities_;
  WeakMap<WeakMapKey, std::vector<std::unique_ptr<WebGLRenderState>>> states_;
};

}  // namespace terravox::engine
