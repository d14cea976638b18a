#pragma once

#include <memory>
#include <string_view>

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

// A stack of equally sized 2D layers sampled as a 2D-array texture: the morph-target manager keeps a geometry's
// morph data in one (float texels), and the uniform upload binds an empty one for a null 2D-array sampler. Nearest
// filtering, no mipmaps, no flip, byte row alignment.
class DataArrayTexture : public Texture {
 public:
  explicit DataArrayTexture(std::shared_ptr<terravox_gl::NativeArray> data = nullptr, int width = 1, int height = 1,
                            int depth = 1);

  std::string_view className() const override { return "DataArrayTexture"; }
};

}  // namespace terravox::engine
