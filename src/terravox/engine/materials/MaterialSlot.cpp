/*
 * Holds either one material or a list of materials and hands it out as a lookup, as a generic
 * Value, or as JSON references. The accessors return a shared empty value when the slot holds the
 * other form. toJSON records each referenced material in the meta once, keyed by uuid.
 */
#include "terravox/engine/core/MaterialSlot.h"

#include <utility>

#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

const MaterialSlot::Pointer& MaterialSlot::single() const {
  // Returned when the slot holds a list or nothing, so the caller still gets a reference.
  static const Pointer none;
  const Pointer* material = std::get_if<Pointer>(&value_);
  return material != nullptr ? *material : none;
}

const MaterialSlot::List& MaterialSlot::list() const {
  static const List none;
  const List* materials = std::get_if<List>(&value_);
  return materials != nullptr ? *materials : none;
}

Material* MaterialSlot::at(int64_t materialIndex) const {
  const List* materials = std::get_if<List>(&value_);
  // A negative or past-the-end index gives null, and so does a slot that holds no list.
  if (materials == nullptr || materialIndex < 0 || static_cast<uint64_t>(materialIndex) >= materials->size()) {
    return nullptr;
  }
  return (*materials)[static_cast<size_t>(materialIndex)].get();
}

platform::Value MaterialSlot::toValue() const {
  if (const Pointer* material = std::get_if<Pointer>(&value_)) return platform::Value(*material);
  if (const List* materials = std::get_if<List>(&value_)) {
    platform::ValueList values;
    values.reserve(materials->size());
    for (const Pointer& material : *materials) values.emplace_back(material);
    return values;
  }
  return nullptr;
}

std::optional<platform::Value> MaterialSlot::toJSON(Object3dMeta& meta) const {
  const auto store = [&meta](const Material& used) {
    // A material shared by several slots is serialised only once; every later reference yields
    // just its uuid.
    if (!meta.materials.contains(used.uuid)) meta.materials.set(used.uuid, used.toJSON(&meta));
    return platform::Value(used.uuid);
  };
  if (const Pointer& material = single()) return store(*material);
  if (!isList()) return std::nullopt;
  platform::ValueList uuids;
  for (const Pointer& entry : list()) {
    // Null entries are skipped, so the uuid list can be shorter than the slot's list.
    if (entry) uuids.push_back(store(*entry));
  }
  return platform::Value(std::move(uuids));
}

}  // namespace terravox::engine
