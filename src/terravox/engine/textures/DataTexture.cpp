/*
 * Wraps the caller's array as one complete image of the given size with depth 1, passes format and
 * type through and switches to raw-data upload settings.
 */
#include "terravox/engine/textures/DataTexture.h"

#include <utility>

namespace terravox::engine {

DataTexture::DataTexture(std::shared_ptr<terravox_gl::NativeArray> data, int width, int height, int format, int type)
    : Texture(std::make_shared<ImageElement>(std::move(data), width, height, 1, true), std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, format, type) {
  useRawDataUpload();
}

}  // namespace terravox::engine
