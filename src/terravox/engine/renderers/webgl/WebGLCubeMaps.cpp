#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

std::shared_ptr<Texture> WebGLCubeMaps::get(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->isRenderTargetTexture) return texture;
  if (texture->mapping != 303 && texture->mapping != 304) return texture;
  return nullptr;
}

}  // namespace terravox::engine
