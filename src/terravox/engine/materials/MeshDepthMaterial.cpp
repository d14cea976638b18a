#include "terravox/engine/materials/MeshDepthMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

MeshDepthMaterial::MeshDepthMaterial(const platform::ValueMap& parameters) {
  type = "MeshDepthMaterial";
  depthPacking = BasicDepthPacking;
  displacementScale = 1.0;
  displacementBias = 0;
  wireframeLinewidth = 1;
  setValues(parameters);
}

MeshDepthMaterial& MeshDepthMaterial::copy(const Material& source) {
  Material::copy(source);
  depthPacking = source.depthPacking;
  map = source.map;
  alphaMap = source.alphaMap;
  displacementScale = source.displacementScale;
  displacementBias = source.displacementBias;
  wireframe = source.wireframe;
  wireframeLinewidth = source.wireframeLinewidth;
  return *this;
}

std::shared_ptr<Material> MeshDepthMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
