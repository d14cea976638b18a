/*
 * Resolves a material's environment texture to a PMREM-prefiltered cube-UV texture, creating the
 * PMREMGenerator the first time one is needed. Converted targets are cached per source texture.
 * Ordinary sources are converted once and dropped with their source, while rendered textures
 * flagged for an update are prefiltered again into their cached target. dispose replaces the cache
 * and frees the generator.
 */
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"

#include <variant>

#include "terravox/engine/extras/PMREMGenerator.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/webgl/detail/TargetsBySource.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

struct WebGLCubeUVMaps::Cache : detail::TargetsBySource<WebGLRenderTarget> {};

namespace {

bool isEquirectangular(int mapping) { return mapping == 303 || mapping == 304; }
bool isCube(int mapping) { return mapping == 301 || mapping == 302; }

// Whether the source's pixels are there to convert: an image with a height, or six face images.
bool imageReady(const Texture& texture) {
  if (isEquirectangular(texture.mapping)) {
    const auto* image = std::get_if<std::shared_ptr<ImageElement>>(&texture.image());
    return image && *image && (*image)->height >= 1;
  }
  // A mapping that is not equirectangular here is a cube one, since get has already passed the
  // rest through, so all six face images must be present and non-null.
  const ImageList* images = texture.source()->images();
  if (!images || images->size() != 6) return false;
  for (const auto& face : *images) {
    if (!face) return false;
  }
  return true;
}

}  // namespace

WebGLCubeUVMaps::WebGLCubeUVMaps(Renderer& renderer) : renderer_(renderer), cache_(std::make_shared<Cache>()) {}

WebGLCubeUVMaps::~WebGLCubeUVMaps() = default;

std::shared_ptr<Texture> WebGLCubeUVMaps::get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  const int mapping = texture->mapping;
  if (!isEquirectangular(mapping) && !isCube(mapping)) return texture;

  // Checked before the cache look-up, so a rendered source that changed is prefiltered again even
  // though a target exists. Clearing the flag first limits this to one refresh per time the flag
  // is set.
  if (texture->isRenderTargetTexture && texture->needsPMREMUpdate) {
    texture->needsPMREMUpdate = false;
    if (!pmremGenerator_) pmremGenerator_ = std::make_unique<PMREMGenerator>(renderer_);
    std::shared_ptr<WebGLRenderTarget> cached;
    if (const auto* found = cache_->targets.get(*texture)) cached = *found;
    auto target = pmremGenerator_->fromTexture(texture, cached);
    // Replaces the cache entry with whatever target the generator returned for this source.
    cache_->targets.set(*texture, target);
    return target->texture;
  }
  if (const auto* found = cache_->targets.get(*texture)) return (*found)->texture;
  // An unready source returns null without caching anything, so the next call tries again.
  if (!imageReady(*texture)) return nullptr;

  if (!pmremGenerator_) pmremGenerator_ = std::make_unique<PMREMGenerator>(renderer_);
  auto target = pmremGenerator_->fromTexture(texture);
  detail::keepUntilSourceDisposed<WebGLRenderTarget>(cache_, *texture, target);
  return target->texture;
}

void WebGLCubeUVMaps::dispose() {
  cache_ = std::make_shared<Cache>();
  // The next conversion after this builds a new generator.
  pmremGenerator_.reset();
}

}  // namespace terravox::engine
