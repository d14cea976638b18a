/*
 * Adds a child node to both views; a repeated id overwrites the map entry but is appended to seq a
 * second time.
 */
#include "terravox/engine/renderers/webgl/WebGLUniform.h"

namespace terravox::engine {

void WebGLUniform::addUniform(std::shared_ptr<WebGLUniformsHelper> node) {
  map[node->id] = node;
  seq.push_back(std::move(node));
}

}  // namespace terravox::engine
