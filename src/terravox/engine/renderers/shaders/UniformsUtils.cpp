/*
 * Deep-copies uniform maps entry by entry. cloneValue decides, kind by kind, whether the object
 * behind a value's handle is copied or shared. cloneUniforms builds a map of fresh entries from
 * those values. mergeUniforms clones each input in turn and folds the clones into one result
 * through UniformsMap::set.
 */
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

template <typename T>
UniformValue cloned(const std::shared_ptr<T>& object) {
  // Copy-constructs a new T from the held object, so later edits to the clone leave the source
  // untouched.
  return UniformValue(std::make_shared<T>(*object));
}

UniformValue cloneValue(const UniformValue& value) {
  switch (value.kind()) {
    case UniformValue::Kind::Color:
      return cloned(value.color());
    case UniformValue::Kind::Vector2:
      return cloned(value.vector2());
    case UniformValue::Kind::Vector3:
      return cloned(value.vector3());
    case UniformValue::Kind::Vector4:
      return cloned(value.vector4());
    case UniformValue::Kind::Matrix3:
      return cloned(value.matrix3());
    case UniformValue::Kind::Matrix4:
      return cloned(value.matrix4());
    case UniformValue::Kind::Texture: {
      // Only the exact plain kind is copied. Data, array, 3D and cube textures are shared, and so is a render
      // target's texture: a copy would have no GL texture behind it and sample as black.
      const Texture& texture = *value.texture();
      // typeid compares dynamic types, so every subclass of Texture fails this test and is shared.
      if (typeid(texture) == typeid(Texture) && !texture.isRenderTargetTexture) return UniformValue(texture.clone());
      return value;
    }
    case UniformValue::Kind::List:
      // Only the list container is new; it holds the same elements as the source list.
      return UniformValue(std::make_shared<UniformList>(*value.list()));
    default:
      return value;
  }
}

}  // namespace

std::shared_ptr<UniformsMap> cloneUniforms(const UniformsMap& source) {
  auto result = std::make_shared<UniformsMap>();
  for (const auto& [name, entry] : source) {
    auto copy = std::make_shared<UniformEntry>();
    // An entry without a value gets no value in the copy, not a default one.
    if (entry->hasValue()) copy->setValue(cloneValue(entry->value()));
    copy->needsUpdate = entry->needsUpdate;
    copy->properties = entry->properties;
    result->set(name, std::move(copy));
  }
  return result;
}

std::shared_ptr<UniformsMap> mergeUniforms(const std::vector<const UniformsMap*>& maps) {
  auto result = std::make_shared<UniformsMap>();
  for (const UniformsMap* map : maps) {
    if (map == nullptr) throw std::invalid_argument("mergeUniforms: a uniform map is null");
    // Each input is cloned before its entries are taken, so the result shares no entry object with
    // any input. Because set keeps the first position of a repeated name, merging {a, b} with {b,
    // c} gives a, b, c, with b taken from the second map.
    const std::shared_ptr<UniformsMap> clone = cloneUniforms(*map);
    for (const auto& [name, entry] : *clone) result->set(name, entry);
  }
  return result;
}

}  // namespace terravox::engine
