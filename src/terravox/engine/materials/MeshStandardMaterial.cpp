/*
 * Sets the standard surface's defaults and then applies the caller's parameters, so any parameter
 * overrides its default. copy runs the base Material copy, sets defines back to STANDARD alone and
 * then takes the table's fields in table order. clone builds a default instance and copies the
 * source into it.
 */
#include "terravox/engine/materials/MeshStandardMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/materials/detail/SharedDefaults.h"

namespace terravox::engine {

MeshStandardMaterial::MeshStandardMaterial(const platform::ValueMap& parameters) {
  type = "MeshStandardMaterial";
  defines = platform::ValueMap{{"STANDARD", ""}};
  // 0xffffff gives r = g = b = 255 / 255 = 1, which is white; the emissive hex 0 below gives
  // black.
  color = std::make_shared<Color>(0xffffff);
  roughness = 1.0;
  metalness = 0.0;
  // The two shared helpers set the map intensities and the round wireframe that the basic and
  // Phong kinds also use.
  detail::setFullMapIntensities(*this);
  emissive = std::make_shared<Color>(0);
  bumpScale = 1;
  normalMapType = TangentSpaceNormalMap;
  normalScale = std::make_shared<Vector2>(1, 1);
  displacementScale = 1;
  displacementBias = 0;
  envMapIntensity = 1.0;
  detail::setRoundWireframe(*this);
  fog = true;
  // The parameters are applied last, so each one replaces the default set above.
  setValues(parameters);
}

const std::vector<CopiedField>& MeshStandardMaterial::copiedFields() {
  using detail::copied;
  // The table is built on the first call and reused after that; an unknown key throws
  // std::logic_error at that moment. The Fresh rows give the copy its own new colour or vector, so
  // later edits to the source's object do not reach the copy.
  static const std::vector<CopiedField> rows{
      copied("color", CopyMode::Fresh),
      copied("roughness"),
      copied("metalness"),
      copied("map"),
      copied("lightMapIntensity"),
      copied("aoMap"),
      copied("aoMapIntensity"),
      copied("alphaMap"),
      copied("emissive", CopyMode::Fresh),
      copied("emissiveMap"),
      copied("bumpScale"),
      copied("normalMap"),
      copied("normalMapType"),
      copied("displacementScale"),
      copied("displacementBias"),
      copied("normalScale", CopyMode::Fresh),
      copied("roughnessMap"),
      copied("metalnessMap"),
      copied("envMap"),
      copied("envMapIntensity"),
      copied("wireframe"),
      copied("wireframeLinewidth"),
      copied("wireframeLinecap"),
      copied("wireframeLinejoin"),
      copied("flatShading"),
      copied("fog"),
  };
  return rows;
}

MeshStandardMaterial& MeshStandardMaterial::copy(const Material& source) {
  Material::copy(source);
  // Nothing in the table writes defines, so the copy always ends with only STANDARD, whatever the
  // source held.
  defines = platform::ValueMap{{"STANDARD", ""}};
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> MeshStandardMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
