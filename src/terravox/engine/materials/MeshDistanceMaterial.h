#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

// Draws each fragment's distance from a reference point, scaled between a near and a far distance and packed into
// RGBA. The shadow map draws point light shadows with one, the light's position as the reference; drawn with the
// library's "distanceRGBA" shader.
class MeshDistanceMaterial : public Material {
 public:
  explicit MeshDistanceMaterial(const platform::ValueMap& parameters = {});

  Vector3 referencePosition{0, 0, 0};
  double nearDistance = 1;
  double farDistance = 1000;

  // The three distance fields come only from another distance material; from another kind they stay as they are.
  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  MeshDistanceMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
