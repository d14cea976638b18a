#include "terravox/engine/materials/PointsMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

namespace terravox::engine {

PointsMaterial::PointsMaterial(const platform::ValueMap& parameters) {
  type = "PointsMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  size = 1;
  sizeAttenuation = true;
  fog = true;
  setValues(parameters);
}

PointsMaterial& PointsMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyIntoOwn(color, source.color, type, "color");
  map = source.map;
  alphaMap = source.alphaMap;
  size = source.size;
  sizeAttenuation = source.sizeAttenuation;
  fog = source.fog;
  return *this;
}

}  // namespace terravox::engine
