/*
 * Wraps the given array as one complete image of width by height with depth layers, then sets
 * nearest filtering, clamping in r and raw-data upload settings.
 */
#include "terravox/engine/textures/DataArrayTexture.h"

#include <utility>

namespace terravox::engine {

DataArrayTexture::DataArrayTexture(std::shared_ptr<terravox_gl::NativeArray> data, int width, int height, int depth)
    : Texture(std::make_shared<ImageElement>(std::move(data), width, height, depth, true)) {
  magFilter = NearestFilter;
  minFilter = NearestFilter;
  wrapR = ClampToEdgeWrapping;
  useRawDataUpload();
}

}  // namespace terravox::engine
