/*
 * Builds the placeholder over a 1 x 1 x 1 image without pixels, then sets linear filtering,
 * clamping in r and raw-data upload settings.
 */
#include "terravox/engine/textures/Data3DTexture.h"

namespace terravox::engine {

Data3DTexture::Data3DTexture() : Texture(std::make_shared<ImageElement>(nullptr, 1, 1, 1, true)) {
  magFilter = LinearFilter;
  minFilter = LinearFilter;
  wrapR = ClampToEdgeWrapping;
  useRawDataUpload();
}

}  // namespace terravox::engine
