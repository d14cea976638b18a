/*
 * Builds the Blinn-Phong material. The constructor gives it its own colour, specular, emissive and
 * normalScale objects plus the map, environment and wireframe defaults, then applies the parameter
 * map. copy runs the common copy and then this kind's rows in order.
 */
#include "terravox/engine/materials/MeshPhongMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/materials/detail/SharedDefaults.h"

namespace terravox::engine {

MeshPhongMaterial::MeshPhongMaterial(const platform::ValueMap& parameters) {
  type = "MeshPhongMaterial";
  color = std::make_shared<Color>(1.0, 1.0, 1.0);
  // Goes through the virtual setter because the specular colour is held in a private field of the
  // base record.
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

const std::vector<CopiedField>& MeshPhongMaterial::copiedFields() {
  using detail::copied;
  // The four IntoOwn rows write into the objects the constructor made, so those objects keep their
  // identity. A source whose specular, emissive or normalScale is null, as Material leaves them,
  // makes its row throw after Material::copy has already run.
  static const std::vector<CopiedField> rows{
      copied("color", CopyMode::IntoOwn),
      copied("specular", CopyMode::IntoOwn),
      copied("shininess"),
      copied("map"),
      copied("lightMapIntensity"),
      copied("aoMap"),
      copied("aoMapIntensity"),
      copied("alphaMap"),
      copied("emissive", CopyMode::IntoOwn),
      copied("emissiveMap"),
      copied("bumpScale"),
      copied("normalMap"),
      copied("normalMapType"),
      copied("displacementScale"),
      copied("displacementBias"),
      copied("normalScale", CopyMode::IntoOwn),
      copied("envMap"),
      copied("combine"),
      copied("reflectivity"),
      copied("refractionRatio"),
      copied("wireframe"),
      copied("wireframeLinewidth"),
      copied("wireframeLinecap"),
      copied("wireframeLinejoin"),
      copied("flatShading"),
      copied("fog"),
  };
  return rows;
}

MeshPhongMaterial& MeshPhongMaterial::copy(const Material& source) {
  Material::copy(source);
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> MeshPhongMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
