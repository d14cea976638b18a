/*
 * Extends the standard material with clear-coat, sheen, transmission, attenuation and
 * specular-intensity fields. It treats reflectivity as a view of ior rather than a stored value,
 * and adds its own copy rows after the standard copy.
 */
#include "terravox/engine/materials/MeshPhysicalMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

MeshPhysicalMaterial::MeshPhysicalMaterial(const platform::ValueMap& parameters) : MeshStandardMaterial(parameters) {
  type = "MeshPhysicalMaterial";
  clearcoatRoughness = 0.0;
  clearcoatNormalScale = std::make_shared<Vector2>(1, 1);
  thickness = 0.0;
  attenuationColor = std::make_shared<Color>(1.0, 1.0, 1.0);
  attenuationDistance = 0.0;
  specularIntensity = 1.0;
  specularColor = std::make_shared<Color>(1.0, 1.0, 1.0);
  ior = 1.5;
  defines = platform::ValueMap{{"STANDARD", ""}, {"PHYSICAL", ""}};
  // Applied again after the physical defaults, so a key given in parameters, such as ior, is not
  // left at 1.5.
  setValues(parameters);
}

std::optional<double> MeshPhysicalMaterial::reflectivity() const {
  if (!ior) return std::nullopt;
  // Maps ior onto 0..1. ior 1.5 gives 2.5 * 0.5 / 2.5 = 0.5, ior 1 gives 0, and any ior above 7/3
  // clamps to 1.
  return MathUtils::clamp(2.5 * (*ior - 1) / (*ior + 1), 0.0, 1.0);
}

void MeshPhysicalMaterial::setReflectivity(std::optional<double> value) {
  if (!value) {
    ior.reset();
    return;
  }
  // The inverse of the getter: reflectivity 0.5 gives (1 + 0.2) / (1 - 0.2) = 1.5.
  ior = (1 + 0.4 * *value) / (1 - 0.4 * *value);
}

const std::vector<CopiedField>& MeshPhysicalMaterial::copiedFields() {
  using detail::copied;
  // clearcoatNormalScale, attenuationColor and specularColor are copied into the objects the
  // constructor made.
  static const std::vector<CopiedField> rows{
      copied("clearcoat"),
      copied("clearcoatRoughness"),
      copied("clearcoatNormalScale", CopyMode::IntoOwn),
      copied("ior"),
      copied("sheen"),
      copied("sheenColor", CopyMode::IntoOwnOrNew),
      copied("sheenRoughness"),
      copied("transmission"),
      copied("thickness"),
      copied("attenuationColor", CopyMode::IntoOwn),
      copied("attenuationDistance"),
      copied("specularIntensity"),
      copied("specularColor", CopyMode::IntoOwn),
  };
  return rows;
}

MeshPhysicalMaterial& MeshPhysicalMaterial::copy(const Material& source) {
  MeshStandardMaterial::copy(source);
  // Resets defines after the standard copy, so the copy ends with both keys whatever that copy
  // left there.
  defines = platform::ValueMap{{"STANDARD", ""}, {"PHYSICAL", ""}};
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> MeshPhysicalMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
