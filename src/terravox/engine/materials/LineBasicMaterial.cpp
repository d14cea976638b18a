#include "terravox/engine/materials/LineBasicMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

LineBasicMaterial::LineBasicMaterial(const platform::ValueMap& parameters) {
  type = "LineBasicMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  linewidth = 1;
  linecap = "round";
  linejoin = "round";
  fog = true;
  setValues(parameters);
}

LineBasicMaterial& LineBasicMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyIntoOwn(color, source.color, type, "color");
  linewidth = source.linewidth;
  linecap = source.linecap;
  linejoin = source.linejoin;
  fog = source.fog;
  return *this;
}

std::shared_ptr<Material> LineBasicMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
