/*
 * Typed reads and writes over a node's string-keyed extra map. Each getter looks the key up once
 * and checks the stored kind before converting, so a missing key and a wrong kind both give an
 * empty optional or null. Vectors and indoors functions are wrapped in DynamicObject boxes because
 * the map holds only values and object handles.
 */
#include "terravox/ObjectExtra.h"

#include <utility>

namespace terravox {

std::optional<double> ObjectExtra::getNumber(const engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return value->asDouble();
}

// Overwrites whatever kind the key held before, as every setter here does.
void ObjectExtra::setNumber(engine::Object3D& object, const char* key, double value) { object.extra.set(key, value); }

void ObjectExtra::setInt(engine::Object3D& object, const char* key, int64_t value) { object.extra.set(key, value); }

bool ObjectExtra::isTrue(const engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  return value != nullptr && value->isBool() && value->asBool();
}

void ObjectExtra::setBool(engine::Object3D& object, const char* key, bool value) { object.extra.set(key, value); }

std::optional<std::string> ObjectExtra::getString(const engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  if (value == nullptr || !value->isString()) return std::nullopt;
  return value->asString();
}

std::optional<engine::Vector3> ObjectExtra::getVector(const engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  if (value == nullptr) return std::nullopt;
  // asObject gives null when the handle is not an ExtraVector, which the next line turns into an
  // empty optional.
  const auto box = value->asObject<ExtraVector>();
  if (!box) return std::nullopt;
  // The caller gets a copy of the vector, not the box.
  return box->value;
}

void ObjectExtra::setVector(engine::Object3D& object, const char* key, const engine::Vector3& value) {
  object.extra.set(key, std::make_shared<ExtraVector>(value));
}

std::shared_ptr<engine::Object3D> ObjectExtra::getNode(const engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  // Null both when the key is absent and when it holds a value or handle that is not a node.
  return value == nullptr ? nullptr : value->asObject<engine::Object3D>();
}

void ObjectExtra::setNode(engine::Object3D& object, const char* key, std::shared_ptr<engine::Object3D> node) {
  object.extra.set(key, std::move(node));
}

std::shared_ptr<IndoorsFunction> ObjectExtra::getIndoorsFunc(const engine::Object3D& object) {
  const platform::Value* value = object.extra.find(indoorsFunc);
  return value == nullptr ? nullptr : value->asObject<IndoorsFunction>();
}

void ObjectExtra::setIndoorsFunc(engine::Object3D& object, std::function<bool()> function) {
  // Always under the fixed indoorsfunc key; a second call replaces the earlier function.
  object.extra.set(indoorsFunc, std::make_shared<IndoorsFunction>(std::move(function)));
}

}  // namespace terravox
