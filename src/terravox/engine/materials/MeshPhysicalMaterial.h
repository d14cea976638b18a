#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"

namespace terravox::engine {

// The standard surface extended with clear-coat, sheen, transmission, volume attenuation, specular intensity and
// colour, and an index of refraction from which its reflectivity is derived. The glTF loader builds it for the
// physical extensions; drawn with the "physical" shader under the defines STANDARD and PHYSICAL.
class MeshPhysicalMaterial : public MeshStandardMaterial {
 public:
  // Runs the whole standard construction with the parameters, sets the physical defaults, then applies the
  // parameters again, so every parameter wins over every default.
  explicit MeshPhysicalMaterial(const platform::ValueMap& parameters = {});

  // clamp(2.5 * (ior - 1) / (ior + 1), 0, 1); none without an ior.
  std::optional<double> reflectivity() const override;
  // Sets ior = (1 + 0.4 r) / (1 - 0.4 r); none clears ior.
  void setReflectivity(std::optional<double> value) override;

  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  MeshPhysicalMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
