/*
 * Builds the point-shadow distance material. The reference position and near/far range are not
 * rows of the field table, so copy handles them by hand before the table rows.
 */
#include "terravox/engine/materials/MeshDistanceMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

MeshDistanceMaterial::MeshDistanceMaterial(const platform::ValueMap& parameters) {
  type = "MeshDistanceMaterial";
  displacementScale = 1;
  displacementBias = 0;
  setValues(parameters);
}

const std::vector<CopiedField>& MeshDistanceMaterial::copiedFields() {
  using detail::copied;
  static const std::vector<CopiedField> rows{
      copied("map"),
      copied("alphaMap"),
      copied("displacementScale"),
      copied("displacementBias"),
  };
  return rows;
}

MeshDistanceMaterial& MeshDistanceMaterial::copy(const Material& source) {
  Material::copy(source);
  // Only a distance source carries these fields. referencePosition is a value member, so it is
  // copied into place and never shared with the source.
  if (const auto* distance = dynamic_cast<const MeshDistanceMaterial*>(&source)) {
    referencePosition.copy(distance->referencePosition);
    nearDistance = distance->nearDistance;
    farDistance = distance->farDistance;
  }
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> MeshDistanceMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
