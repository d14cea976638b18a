#pragma once

#include <optional>
#include <string_view>

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

// A texture of six face images (+x, -x, +y, -y, +z, -z) sampled as a cube map: the cube render target's colour
// attachment and the placeholder the uniform upload binds for a null cube sampler. Its source always holds a list,
// empty when no images are given. Not flipped on upload.
class CubeTexture : public Texture {
 public:
  explicit CubeTexture(ImageList images = {}, std::optional<int> mapping = std::nullopt,
                       std::optional<int> wrapS = std::nullopt, std::optional<int> wrapT = std::nullopt,
                       std::optional<int> magFilter = std::nullopt, std::optional<int> minFilter = std::nullopt,
                       std::optional<int> format = std::nullopt, std::optional<int> type = std::nullopt,
                       std::optional<int> anisotropy = std::nullopt, std::optional<int> encoding = std::nullopt);

  std::string_view className() const override { return "CubeTexture"; }

  // The face images: the source's list (an empty list when the source's data was replaced by something else).
  const ImageList& images() const;
};

}  // namespace terravox::engine
