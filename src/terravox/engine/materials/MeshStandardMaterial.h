#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// The physically based metal-roughness surface: colour, roughness, metalness and their maps, emissive colour and
// map, normal map, ambient occlusion and a prefiltered environment map. The glTF loader's default material kind and
// the game layer's lit objects; drawn with the library's "physical" shader under the define STANDARD.
class MeshStandardMaterial : public Material {
 public:
  explicit MeshStandardMaterial(const platform::ValueMap& parameters = {});

  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  MeshStandardMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
