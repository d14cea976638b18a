#include "terravox/engine/materials/MeshBasicMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

MeshBasicMaterial::MeshBasicMaterial(const platform::ValueMap& parameters) {
  type = "MeshBasicMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  lightMapIntensity = 1.0;
  aoMapIntensity = 1.0;
  combine = MultiplyOperation;
  reflectivity_ = 1;
  refractionRatio = 0.98;
  wireframeLinewidth = 1;
  wireframeLinecap = "round";
  wireframeLinejoin = "round";
  fog = true;
  setValues(parameters);
}

MeshBasicMaterial& MeshBasicMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyIntoOwn(color, source.color, type, "color");
  map = source.map;
  lightMapIntensity = source.lightMapIntensity;
  aoMap = source.aoMap;
  aoMapIntensity = source.aoMapIntensity;
  alphaMap = source.alphaMap;
  setEnvMap(source.envMap());
  combine = source.combine;
  setReflectivity(source.reflectivity());
  refractionRatio = source.refractionRatio;
  wireframe = source.wireframe;
  wireframeLinewidth = source.wireframeLinewidth;
  wireframeLinecap = source.wireframeLinecap;
  wireframeLinejoin = source.wireframeLinejoin;
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> MeshBasicMaterial::clone() const {
  auto material = std::make_shared<MeshBasicMaterial>();
  material->copy(*this);
  return material;
}

}  // namespace terravox::engine
