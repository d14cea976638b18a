/*
 * Makes a white sprite material that is transparent and fogged, then applies the parameters, which
 * override these defaults.
 */
#include "terravox/engine/materials/SpriteMaterial.h"

namespace terravox::engine {

SpriteMaterial::SpriteMaterial(const platform::ValueMap& parameters) {
  type = "SpriteMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  transparent = true;
  fog = true;
  setValues(parameters);
}

}  // namespace terravox::engine
