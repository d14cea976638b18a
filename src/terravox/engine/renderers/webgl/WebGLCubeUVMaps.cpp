#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

std::shared_ptr<Texture> WebGLCubeUVMaps::get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  const int mapping = texture->mapping;
  if (mapping < 301 || mapping > 304) return texture;
  return nullptr;
}

}  // namespace terravox::engine
