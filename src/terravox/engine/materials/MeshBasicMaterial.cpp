/*
 * Builds the unlit material. The constructor sets its type and defaults, then applies the
 * parameter map. copy runs the common copy before this kind's rows.
 */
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
  // Applied last, so a key given in parameters overrides the defaults above; for example, fog
  // false turns fog off.
  setValues(parameters);
}

const std::vector<CopiedField>& MeshBasicMaterial::copiedFields() {
  using detail::copied;
  // color is copied into this material's own colour object, so a source with a null colour makes
  // the row throw std::invalid_argument.
  static const std::vector<CopiedField> rows{
      copied("color", CopyMode::IntoOwn),
      copied("map"),
      copied("lightMapIntensity"),
      copied("aoMap"),
      copied("aoMapIntensity"),
      copied("alphaMap"),
      copied("envMap"),
      copied("combine"),
      copied("reflectivity"),
      copied("refractionRatio"),
      copied("wireframe"),
      copied("wireframeLinewidth"),
      copied("wireframeLinecap"),
      copied("wireframeLinejoin"),
      copied("fog"),
  };
  return rows;
}

MeshBasicMaterial& MeshBasicMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> MeshBasicMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
