#pragma once

#include <functional>
#include <memory>

#include "platform/DecodedImage.h"
#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/loaders/ImageLoaderLoader.h"
#include "terravox/engine/loaders/Loader.h"

namespace terravox::engine {

// Loads one image as a decoded RGBA picture; the texture loader builds its textures on it. An address is
// prefixed with `path` when that is set; a Blob is decoded from its own bytes whatever the path. The picture is
// flipped top to bottom when `flipY` is set. It keeps no cache and reports nothing to the loading manager.
class ImageLoader : public Loader {
 public:
  using LoadCallback = std::function<void(const platform::DecodedImage&)>;
  using ProgressCallback = std::function<void(const platform::Value&)>;

  explicit ImageLoader(std::shared_ptr<LoadingManager> manager = nullptr);

  // Calls `onLoad` with the decoded image on the UI thread, then completes the future with it. A read or decoding
  // failure fails the future instead, and `onLoad` is not called. The loader may go away before the load ends.
  platform::Future<platform::DecodedImage> load(ImageRequest url, LoadCallback onLoad);
  // The decoded image; `onProgress` is accepted and never called.
  platform::Future<platform::DecodedImage> loadAsync(ImageRequest url, ProgressCallback onProgress = nullptr);
};

}  // namespace terravox::engine
