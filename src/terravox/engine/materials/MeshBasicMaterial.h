#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// An unlit surface: colour, colour map, ambient occlusion, alpha map and an environment map combined with the
// colour. The glTF loader's unlit materials and the game layer's flat-coloured objects use it; drawn with the
// library's "basic" shader. Fogged by default.
class MeshBasicMaterial : public Material {
 public:
  explicit MeshBasicMaterial(const platform::ValueMap& parameters = {});

  MeshBasicMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
