#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// The Blinn-Phong surface: colour, specular colour and shininess, emissive colour and map, normal map, ambient
// occlusion and an environment map. The MTL material creator and the OBJ loader build it for the town model; drawn
// with the library's "phong" shader.
class MeshPhongMaterial : public Material {
 public:
  explicit MeshPhongMaterial(const platform::ValueMap& parameters = {});

  // Throws std::invalid_argument when the source or this material lacks specular, emissive or normalScale.
  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  MeshPhongMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
