#include "terravox/engine/materials/MeshStandardMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/materials/detail/SharedDefaults.h"

namespace terravox::engine {

MeshStandardMaterial::MeshStandardMaterial(const platform::ValueMap& parameters) {
  type = "MeshStandardMaterial";
  defines = platform::ValueMap{{"STANDARD", ""}};
  color = std::make_shared<Color>(0xffffff);
  roughness = 1.0;
  metalness = 0.0;
  detail::setFullMapIntensities(*this);
  emissive = std::make_shared<Color>(0);
  bumpScale = 1;
  normalMapType = TangentSpaceNormalMap;
  normalScale = std::make_shared<Vector2>(1, 1);
  displacementScale = 1;
  displacementBias = 0;
  envMapIntensity = 1.0;
  detail::setRoundWireframe(*this);
  fog = true;
  setValues(parameters);
}

MeshStandardMaterial& MeshStandardMaterial::copy(const Material& source) {
  Material::copy(source);
  defines = platform::ValueMap{{"STANDARD", ""}};
  color = detail::freshClone(source.color);
  roughness = source.roughness;
  metalness = source.metalness;
  detail::copyMaps(*this, source);
  emissive = detail::freshClone(source.emissive);
  detail::copySurfaceDetail(*this, source);
  normalScale = detail::freshClone(source.normalScale);
  roughnessMap = source.roughnessMap;
  metalnessMap = source.metalnessMap;
  setEnvMap(source.envMap());
  envMapIntensity = source.envMapIntensity;
  detail::copyWireframe(*this, source);
  flatShading = source.flatShading;
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> MeshStandardMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
