#pragma once

#include <memory>

#include "platform/Value.h"

namespace terravox::engine {

class Texture;

// A texture held in a renderer property map: the draw stores a material's converted environment map under
// "envMap" as one of these, and the material refresh reads it back. Shares the texture with its owner.
class TextureProperty : public platform::DynamicObject {
 public:
  explicit TextureProperty(std::shared_ptr<Texture> texture) : texture(std::move(texture)) {}

  std::shared_ptr<Texture> texture;
};

}  // namespace terravox::engine
