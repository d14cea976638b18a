#include "terravox/engine/materials/MeshPhongMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

MeshPhongMaterial::MeshPhongMaterial(const platform::ValueMap& parameters) {
  type = "MeshPhongMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  specular_ = std::make_shared<Color>(0.067, 0.067, 0.067);
  shininess = 30;
  emissive = std::make_shared<Color>(0.0, 0.0, 0.0);
  bumpScale = 1;
  normalMapType = TangentSpaceNormalMap;
  normalScale = std::make_shared<Vector2>(1, 1);
  lightMapIntensity = 1.0;
  aoMapIntensity = 1.0;
  displacementScale = 1;
  displacementBias = 0;
  combine = MultiplyOperation;
  reflectivity_ = 1;
  refractionRatio = 0.98;
  wireframeLinewidth = 1;
  wireframeLinecap = "round";
  wireframeLinejoin = "round";
  fog = true;
  setValues(parameters);
}

MeshPhongMaterial& MeshPhongMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyIntoOwn(color, source.color, type, "color");
  detail::copyIntoOwn(specular(), source.specular(), type, "specular");
  shininess = source.shininess;
  map = source.map;
  lightMapIntensity = source.lightMapIntensity;
  aoMap = source.aoMap;
  aoMapIntensity = source.aoMapIntensity;
  detail::copyIntoOwn(emissive, source.emissive, type, "emissive");
  emissiveMap = source.emissiveMap;
  bumpScale = source.bumpScale;
  normalMap = source.normalMap;
  normalMapType = source.normalMapType;
  detail::copyIntoOwn(normalScale, source.normalScale, type, "normalScale");
  displacementScale = source.displacementScale;
  displacementBias = source.displacementBias;
  alphaMap = source.alphaMap;
  setEnvMap(source.envMap());
  combine = source.combine;
  setReflectivity(source.reflectivity());
  refractionRatio = source.refractionRatio;
  wireframe = source.wireframe;
  wireframeLinewidth = source.wireframeLinewidth;
  wireframeLinecap = source.wireframeLinecap;
  wireframeLinejoin = source.wireframeLinejoin;
  flatShading = source.flatShading;
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> MeshPhongMaterial::clone() const {
  auto material = std::make_shared<MeshPhongMaterial>();
  material->copy(*this);
  return material;
}

}  // namespace terravox::engine
