#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Value.h"

namespace terravox::engine {

class Material;
struct Object3dMeta;

// What a drawable node draws with: nothing, one material for the whole geometry, or a list of materials that the
// geometry's groups choose from by their material index. The renderer, picking and serialisation read it through
// a node's `material` field; the node shares its materials with its clones and never owns them alone.
// Defined in materials/MaterialSlot.cpp: its members need the complete Material.
class MaterialSlot {
 public:
  using Pointer = std::shared_ptr<Material>;
  using List = std::vector<Pointer>;

  MaterialSlot() = default;
  MaterialSlot(std::nullptr_t) {}
  MaterialSlot(Pointer material) {
    if (material) value_ = std::move(material);
  }
  template <typename Kind>
  requires std::derived_from<Kind, Material> MaterialSlot(std::shared_ptr<Kind> material)
      : MaterialSlot(Pointer(std::move(material))) {}
  MaterialSlot(List materials) : value_(std::move(materials)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool isList() const { return std::holds_alternative<List>(value_); }

  // The one material, or null when the slot holds none or a list.
  const Pointer& single() const;
  // The list, or an empty list when the slot holds none or one material.
  const List& list() const;
  // The list's material at a group's material index; null when the slot holds no list, the index lies outside it
  // or the entry is null.
  Material* at(int64_t materialIndex) const;

  // Null, the material itself, or a list of the materials (the list is new, the materials are the slot's own).
  platform::Value toValue() const;
  // A node's "material" entry: the uuid of the one material, or the uuids of the list's materials (null entries
  // left out), each material's own record stored in meta's materials once; nothing when the slot is empty.
  std::optional<platform::Value> toJSON(Object3dMeta& meta) const;

  friend bool operator==(const MaterialSlot& a, const MaterialSlot& b) { return a.value_ == b.value_; }

 private:
  std::variant<std::monostate, Pointer, List> value_;
};

}  // namespace terravox::engine
