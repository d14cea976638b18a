#include "terravox/engine/materials/MeshPhongMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/materials/detail/SharedDefaults.h"

namespace terravox::engine {

MeshPhongMaterial::MeshPhongMaterial(const platform::ValueMap& parameters) {
  type = "MeshPhongMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  setSpecular(std::make_shared<Color>(0.067, 0.067, 0.067));
  shininess = 30;
  emissive = std::make_shared<Color>(0.0, 0.0, 0.0);
  bumpScale = 1;
  normalMapType = TangentSpaceNormalMap;
  normalScale = std::make_shared<Vector2>(1, 1);
  detail::setFullMapIntensities(*this);
  displacementScale = 1;
  displacementBias = 0;
  detail::setEnvironmentDefaults(*this);
  detail::setRoundWireframe(*this);
  fog = true;
  setValues(parameters);
}

MeshPhongMaterial& MeshPhongMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyIntoOwn(color, source.color, type, "color");
  detail::copyIntoOwn(specular(), source.specular(), type, "specular");
  shininess = source.shininess;
  detail::copyMaps(*this, source);
  detail::copyIntoOwn(emissive, source.emissive, type, "emissive");
  detail::copySurfaceDetail(*this, source);
  detail::copyIntoOwn(normalScale, source.normalScale, type, "normalScale");
  detail::copyEnvironment(*this, source);
  detail::copyWireframe(*this, source);
  flatShading = source.flatShading;
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> MeshPhongMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
