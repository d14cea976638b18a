/*
 * Gives point sprites a white colour, size 1 with distance attenuation and fog, and then applies
 * the parameters. copy takes the base fields and then this kind's table rows.
 */
#include "terravox/engine/materials/PointsMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

PointsMaterial::PointsMaterial(const platform::ValueMap& parameters) {
  type = "PointsMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  size = 1;
  sizeAttenuation = true;
  fog = true;
  setValues(parameters);
}

const std::vector<CopiedField>& PointsMaterial::copiedFields() {
  using detail::copied;
  static const std::vector<CopiedField> rows{
      copied("color", CopyMode::IntoOwn), copied("map"), copied("alphaMap"), copied("size"),
      copied("sizeAttenuation"),          copied("fog"),
  };
  return rows;
}

PointsMaterial& PointsMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

}  // namespace terravox::engine
