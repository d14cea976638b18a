#include "terravox/engine/materials/MeshStandardMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

MeshStandardMaterial::MeshStandardMaterial(const platform::ValueMap& parameters) {
  type = "MeshStandardMaterial";
  defines = platform::ValueMap{{"STANDARD", ""}};
  color = std::make_shared<Color>(0xffffff);
  roughness = 1.0;
  metalness = 0.0;
  lightMapIntensity = 1.0;
  aoMapIntensity = 1.0;
  emissive = std::make_shared<Color>(0);
  bumpScale = 1;
  normalMapType = TangentSpaceNormalMap;
  normalScale = std::make_shared<Vector2>(1, 1);
  displacementScale = 1;
  displacementBias = 0;
  envMapIntensity = 1.0;
  wireframeLinewidth = 1;
  wireframeLinecap = "round";
  wireframeLinejoin = "round";
  fog = true;
  setValues(parameters);
}

MeshStandardMaterial& MeshStandardMaterial::copy(const Material& source) {
  Material::copy(source);
  defines = platform::ValueMap{{"STANDARD", ""}};
  color = detail::freshClone(source.color);
  roughness = source.roughness;
  metalness = source.metalness;
  map = source.map;
  lightMapIntensity = source.lightMapIntensity;
  aoMap = source.aoMap;
  aoMapIntensity = source.aoMapIntensity;
  emissive = detail::freshClone(source.emissive);
  emissiveMap = source.emissiveMap;
  bumpScale = source.bumpScale;
  normalMap = source.normalMap;
  normalMapType = source.normalMapType;
  normalScale = detail::freshClone(source.normalScale);
  displacementScale = source.displacementScale;
  displacementBias = source.displacementBias;
  roughnessMap = source.roughnessMap;
  metalnessMap = source.metalnessMap;
  alphaMap = source.alphaMap;
  setEnvMap(source.envMap());
  envMapIntensity = source.envMapIntensity;
  wireframe = source.wireframe;
  wireframeLinewidth = source.wireframeLinewidth;
  wireframeLinecap = source.wireframeLinecap;
  wireframeLinejoin = source.wireframeLinejoin;
  flatShading = source.flatShading;
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> MeshStandardMaterial::clone() const {
  auto material = std::make_shared<MeshStandardMaterial>();
  material->copy(*this);
  return material;
}

}  // namespace terravox::engine
