/*
 * Hands out one render state per scene and call depth, making missing ones on request.
 */
#include "terravox/engine/renderers/webgl/WebGLRenderStates.h"

namespace terravox::engine {

WebGLRenderState& WebGLRenderStates::get(const WeakMapKey& scene, size_t renderCallDepth) {
  auto* states = states_.get(scene);
  if (states == nullptr) {
    states_.set(scene, {});
    states = states_.get(scene);
  }
  // Fills each missing depth up to the requested one: depth 2 on a new scene makes states 0, 1 and
  // 2.
  while (states->size() <= renderCallDepth) {
    states->push_back(std::make_unique<WebGLRenderState>(extensions_, capabilities_));
  }
  return *(*states)[renderCallDepth];
}

}  // namespace terravox::engine
