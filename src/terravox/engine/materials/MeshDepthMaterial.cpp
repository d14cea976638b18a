/*
 * Builds the depth material. Depth packing, displacement and wireframe width defaults are set
 * before the parameter map is applied. copy adds this kind's seven rows to the common copy.
 */
#include "terravox/engine/materials/MeshDepthMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

MeshDepthMaterial::MeshDepthMaterial(const platform::ValueMap& parameters) {
  type = "MeshDepthMaterial";
  depthPacking = BasicDepthPacking;
  displacementScale = 1.0;
  displacementBias = 0;
  wireframeLinewidth = 1;
  // Applied last, so a depthPacking of 3201 in parameters replaces the basic 3200.
  setValues(parameters);
}

const std::vector<CopiedField>& MeshDepthMaterial::copiedFields() {
  using detail::copied;
  static const std::vector<CopiedField> rows{
      copied("depthPacking"),     copied("map"),       copied("alphaMap"),           copied("displacementScale"),
      copied("displacementBias"), copied("wireframe"), copied("wireframeLinewidth"),
  };
  return rows;
}

MeshDepthMaterial& MeshDepthMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> MeshDepthMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
