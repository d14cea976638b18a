/*
 * Converts equirectangular environment textures into cube render targets on the first request and
 * returns the target's cube texture afterwards. The cache maps source textures to targets, and
 * keepUntilSourceDisposed ties each entry to its source's lifetime. Replacing the cache in dispose
 * drops every entry at once.
 */
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"

#include <variant>

#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/renderers/webgl/detail/TargetsBySource.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

struct WebGLCubeMaps::Cache : detail::TargetsBySource<WebGLCubeRenderTarget> {};

namespace {

// The cube texture samples the way its source does: reflection 303 -> 301, refraction 304 -> 302.
std::shared_ptr<Texture> mapped(const std::shared_ptr<Texture>& cube, int sourceMapping) {
  // Sets the mapping again on every return, so the cube texture follows the mapping its source has
  // at the time of the call.
  cube->mapping = sourceMapping == 303 ? 301 : 302;
  return cube;
}

}  // namespace

WebGLCubeMaps::WebGLCubeMaps(Renderer& renderer) : renderer_(renderer), cache_(std::make_shared<Cache>()) {}

std::shared_ptr<Texture> WebGLCubeMaps::get(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->isRenderTargetTexture) return texture;
  const int mapping = texture->mapping;
  if (mapping != 303 && mapping != 304) return texture;
  if (const auto* found = cache_->targets.get(*texture)) return mapped((*found)->texture, mapping);

  const auto* image = std::get_if<std::shared_ptr<ImageElement>>(&texture->image());
  // Only a present image element with a height can be converted. Any other case gives null and
  // caches nothing, so a later call tries again.
  if (!image || !*image || (*image)->height < 1) return nullptr;

  // The face size is half the image height; for example, a 2048×1024 panorama gives 512-pixel
  // faces.
  auto target = std::make_shared<WebGLCubeRenderTarget>((*image)->height / 2);
  target->fromEquirectangularTexture(renderer_, texture);
  detail::keepUntilSourceDisposed<WebGLCubeRenderTarget>(cache_, *texture, target);
  return mapped(target->texture, mapping);
}

void WebGLCubeMaps::dispose() { cache_ = std::make_shared<Cache>(); }

}  // namespace terravox::engine
