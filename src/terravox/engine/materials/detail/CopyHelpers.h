#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terravox/engine/materials/MaterialField.h"

namespace terravox::engine {
class Material;
}

namespace terravox::engine::detail {

// Copies a colour or vector into the object the material already holds. Kinds that copy this way need the object
// on both sides; a missing one throws std::invalid_argument naming the kind and the field instead of dereferencing
// nothing.
template <typename T>
void copyIntoOwn(const std::shared_ptr<T>& target, const std::shared_ptr<T>& source, const std::string& kind,
                 std::string_view field) {
  if (!target || !source) {
    throw std::invalid_argument("ENGINE." + kind + ".copy: " + std::string(field) +
                                " is none on the source or on this material");
  }
  target->copy(*source);
}

// A new object equal to the source's, or none when the source has none.
template <typename T>
std::shared_ptr<T> freshClone(const std::shared_ptr<T>& source) {
  return source ? std::make_shared<T>(*source) : nullptr;
}

// A new material of the source's kind with default settings, then a copy of the source.
template <typename Kind>
std::shared_ptr<Material> cloneOf(const Kind& source) {
  auto material = std::make_shared<Kind>();
  material->copy(source);
  return material;
}

// Takes each listed field from the source, in the list's order.
void copyFields(Material& target, const Material& source, const std::vector<CopiedField>& fields);
// The copy row of a field of Material::fields(); std::logic_error when no field of that key can be copied, which
// a kind's table meets when it is first built.
CopiedField copied(std::string_view key, CopyMode mode = CopyMode::Share);

}  // namespace terravox::engine::detail
