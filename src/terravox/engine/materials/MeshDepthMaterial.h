#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// Draws depth instead of colour, as grey levels (basic packing 3200) or packed into RGBA (3201). The shadow map
// draws directional and spot light shadows with one; drawn with the library's "depth" shader.
class MeshDepthMaterial : public Material {
 public:
  explicit MeshDepthMaterial(const platform::ValueMap& parameters = {});

  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  MeshDepthMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
