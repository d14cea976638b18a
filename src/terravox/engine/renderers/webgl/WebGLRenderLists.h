#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/renderers/webgl/WebGLRenderList.h"

namespace terravox::engine {

// The renderer's render lists, one per scene and render-call depth, so that a render made from inside another
// (an effect's reflection view) fills its own list and leaves the outer call's alone. Lists are made on first
// request and reused; the table does not keep scenes alive. Owned by the renderer. Throws nothing.
class WebGLRenderLists {
 public:
  WebGLRenderLists() = default;
  WebGLRenderLists(const WebGLRenderLists&) = delete;
  WebGLRenderLists& operator=(const WebGLRenderLists&) = delete;

  // The scene's list at `renderCallDepth`, made when the scene has fewer lists. The reference stays valid until
  // `dispose` or the scene's destruction.
  WebGLRenderList& get(const WeakMapKey& scene, size_t renderCallDepth);
  // Forgets every list.
  void dispose() { lists_.clear(); }

 private:
  WeakMap<WeakMapKey, std::vector<std::unique_ptr<WebGLRenderList>>> lists_;
};

}  // namespace terravox::engine
