#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// An unlit surface: colour, colour map, ambient occlusion, alpha map and an environment map combined with the
// colour. The glTF loader's unlit materials and the game layer's flat-coloured objects use it; drawn with the
// library's "basic" shader. Fogged by default.
class MeshBasicMaterial : public Material {
 public:
  explicit MeshBasicMaterial(const platform::ValueMap& parameters = {});

  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  MeshBasicMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
