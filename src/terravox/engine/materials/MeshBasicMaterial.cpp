#include "terravox/engine/materials/MeshBasicMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/materials/detail/SharedDefaults.h"

namespace terravox::engine {

MeshBasicMaterial::MeshBasicMaterial(const platform::ValueMap& parameters) {
  type = "MeshBasicMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  detail::setFullMapIntensities(*this);
  detail::setEnvironmentDefaults(*this);
  detail::setRoundWireframe(*this);
  fog = true;
  setValues(parameters);
}

MeshBasicMaterial& MeshBasicMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyIntoOwn(color, source.color, type, "color");
  detail::copyMaps(*this, source);
  detail::copyEnvironment(*this, source);
  detail::copyWireframe(*this, source);
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> MeshBasicMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
