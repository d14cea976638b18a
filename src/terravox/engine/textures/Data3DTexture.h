#pragma once

#include <string_view>

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

// A 3D texture of one 1 x 1 x 1 image without data: what the uniform upload binds for a null 3D sampler. Linear
// filtering, no mipmaps, no flip, byte row alignment.
class Data3DTexture : public Texture {
 public:
  Data3DTexture();

  std::string_view className() const override { return "Data3DTexture"; }
};

}  // namespace terravox::engine
