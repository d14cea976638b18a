#include "terravox/engine/renderers/webgl/WebGLRenderLists.h"

namespace terravox::engine {

WebGLRenderList& WebGLRenderLists::get(const WeakMapKey& scene, size_t renderCallDepth) {
  auto* lists = lists_.get(scene);
  if (lists == nullptr) {
    lists_.set(scene, {});
    lists = lists_.get(scene);
  }
  // A depth is only ever one past the deepest so far, but a skipped depth must not leave a hole.
  while (lists->size() <= renderCallDepth) lists->push_back(std::make_unique<WebGLRenderList>());
  return *(*lists)[renderCallDepth];
}

}  // namespace terravox::engine
