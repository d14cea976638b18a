/*
 * Gives line materials their defaults (white colour, width 1, round caps and joins, fog on) before
 * applying the caller's parameters. Copying takes the base material's shared fields first, then
 * this kind's own rows; clone goes through the shared cloneOf helper.
 */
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
  // Applied last, so any parameter overrides the defaults just set.
  setValues(parameters);
}

const std::vector<CopiedField>& LineBasicMaterial::copiedFields() {
  using detail::copied;
  static const std::vector<CopiedField> rows{
      copied("color", CopyMode::IntoOwn), copied("linewidth"), copied("linecap"), copied("linejoin"), copied("fog"),
  };
  return rows;
}

LineBasicMaterial& LineBasicMaterial::copy(const Material& source) {
  // The base copy runs first and can throw before this kind's fields change.
  Material::copy(source);
  detail::copyFields(*this, source, copiedFields());
  return *this;
}

std::shared_ptr<Material> LineBasicMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
