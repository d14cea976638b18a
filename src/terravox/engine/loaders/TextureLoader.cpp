#include "terravox/engine/loaders/TextureLoader.h"

#include <algorithm>
#include <utility>

#include "platform/DecodedImage.h"
#include "terravox/engine/loaders/ImageLoader.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {

namespace {

// Gives the texture its image: the decoded RGBA rows copied into a new native byte array, which the texture owns
// from now on, and both version counters raised so the renderer uploads it at its next use.
void fillTexture(Texture& texture, const platform::DecodedImage& image) {
  auto pixels = std::make_shared<terravox_gl::Uint8Array>(image.byteLength());
  std::ranges::copy(image.pixels(), pixels->span().begin());
  const int width = image.empty() ? 0 : image.width();
  const int height = image.empty() ? 0 : image.height();
  texture.source()->data = std::make_shared<ImageElement>(std::move(pixels), width, height, 1, true);
  texture.setNeedsUpdate(true);
}

// A free coroutine, so nothing refers to the loader once the load is under way; the awaited future is a named
// value, keeping temporaries out of the co_await expression.
platform::Future<std::shared_ptr<Texture>> loadAndFill(std::shared_ptr<Texture> texture,
                                                       platform::Future<platform::DecodedImage> loading,
                                                       TextureLoader::LoadCallback onLoad) {
  const platform::DecodedImage image = co_await loading;
  fillTexture(*texture, image);
  if (onLoad) onLoad(texture);
  co_return texture;
}

}  // namespace

TextureLoader::TextureLoader(std::shared_ptr<LoadingManager> manager) : Loader(std::move(manager)) {}

platform::Future<std::shared_ptr<Texture>> TextureLoader::load(ImageRequest url, LoadCallback onLoad) {
  auto texture = std::make_shared<Texture>();
  ImageLoader imageLoader(manager);
  imageLoader.crossOrigin = crossOrigin;
  imageLoader.path = path;
  imageLoader.flipY = flipY;
  platform::Future<platform::DecodedImage> loading = imageLoader.load(std::move(url), nullptr);
  return loadAndFill(std::move(texture), std::move(loading), std::move(onLoad));
}

platform::Future<std::shared_ptr<Texture>> TextureLoader::loadAsync(ImageRequest url, ProgressCallback) {
  return load(std::move(url), nullptr);
}

}  // namespace terravox::engine
