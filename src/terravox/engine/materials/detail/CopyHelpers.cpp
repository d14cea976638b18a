/*
 * Applies a kind's copy table row by row, and builds each row by looking its key up among
 * Material's fields. Keys that have no copy function are refused.
 */
#include "terravox/engine/materials/detail/CopyHelpers.h"

#include "terravox/engine/materials/Material.h"

namespace terravox::engine::detail {

void copyFields(Material& target, const Material& source, const std::vector<CopiedField>& fields) {
  // Each row's copy receives the field's own key, which its error messages use to name the field.
  for (const CopiedField& row : fields) row.field->copy(target, source, row.mode, row.field->key);
}

CopiedField copied(std::string_view key, CopyMode mode) {
  const MaterialField* field = Material::field(key);
  if (field == nullptr || field->copy == nullptr) {
    throw std::logic_error("no copyable material field " + std::string(key));
  }
  return {field, mode};
}

}  // namespace terravox::engine::detail
