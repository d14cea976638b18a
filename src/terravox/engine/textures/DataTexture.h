#pragma once

#include <memory>
#include <string_view>

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

// A texture over pixel data the program made itself: the skeleton's bone matrices (RGBA floats) and the game
// layer's text rasters (RGBA bytes). The array is used as it is, never copied (see ImageElement for sharing it).
// Uploaded without mipmaps, without flip and with byte row alignment; filters stay linear.
class DataTexture : public Texture {
 public:
  explicit DataTexture(std::shared_ptr<terravox_gl::NativeArray> data = nullptr, int width = 1, int height = 1,
                       int format = RGBAFormat, int type = UnsignedByteType);

  std::string_view className() const override { return "DataTexture"; }
};

}  // namespace terravox::engine
