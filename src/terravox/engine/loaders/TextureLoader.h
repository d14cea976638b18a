#pragma once

#include <functional>
#include <memory>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/loaders/ImageLoaderLoader.h"
#include "terravox/engine/loaders/Loader.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

// Turns an image file (an address or a Blob of bytes) into a Texture: the world assembly, the game layer's models,
// planes and sprites, the effects, and the glTF and MTL loaders load every picture through it. The image is read
// and decoded by an ImageLoader with this loader's manager, crossOrigin, path and flipY (decoding runs on a
// background worker); back on the UI thread its RGBA bytes are copied into the texture's native pixel array. The
// texture is handed out only once it holds its image. Neither loader reports to the loading manager.
class TextureLoader : public Loader {
 public:
  using LoadCallback = std::function<void(const std::shared_ptr<Texture>&)>;
  using ProgressCallback = std::function<void(const platform::Value&)>;

  explicit TextureLoader(std::shared_ptr<LoadingManager> manager = nullptr);

  // Calls `onLoad` with the filled texture, then completes the future with it. A read or decoding failure fails
  // the future instead; `onLoad` is not called and no texture is delivered.
  platform::Future<std::shared_ptr<Texture>> load(ImageRequest url, LoadCallback onLoad);
  // The loaded texture; `onProgress` is accepted and never called.
  platform::Future<std::shared_ptr<Texture>> loadAsync(ImageRequest url, ProgressCallback onProgress = nullptr);
};

}  // namespace terravox::engine
