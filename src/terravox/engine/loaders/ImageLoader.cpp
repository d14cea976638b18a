#include "terravox/engine/loaders/ImageLoader.h"

#include <string>
#include <utility>

namespace terravox::engine {

namespace {

// A free coroutine, so nothing refers to the loader once the load is under way. The future is made before it is
// awaited, keeping temporaries with destructors out of the co_await expression.
platform::Future<platform::DecodedImage> loadAndDeliver(ImageRequest request, bool flipY,
                                                        ImageLoader::LoadCallback onLoad) {
  platform::Future<platform::DecodedImage> loading = ImageLoaderLoader::loadImage(std::move(request), flipY);
  platform::DecodedImage image = co_await loading;
  if (onLoad) onLoad(image);
  co_return image;
}

}  // namespace

ImageLoader::ImageLoader(std::shared_ptr<LoadingManager> manager) : Loader(std::move(manager)) {}

platform::Future<platform::DecodedImage> ImageLoader::load(ImageRequest url, LoadCallback onLoad) {
  if (std::string* address = std::get_if<std::string>(&url); address != nullptr && !path.empty()) {
    *address = path + *address;
  }
  return loadAndDeliver(std::move(url), flipY, std::move(onLoad));
}

platform::Future<platform::DecodedImage> ImageLoader::loadAsync(ImageRequest url, ProgressCallback) {
  return load(std::move(url), nullptr);
}

}  // namespace terravox::engine
