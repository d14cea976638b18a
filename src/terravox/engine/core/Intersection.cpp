/*
 * Holds one ray hit and builds it either from typed values or from a loosely typed value map. In
 * the map constructor, each present key is checked for its kind even when its value is then
 * dropped. The fields are optional so that the accessors can tell an unset field from a real zero
 * and throw rather than invent a default. face is handed out as the optional itself.
 */
#include "terravox/engine/core/Intersection.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/Vector2.h"

namespace terravox::engine {

namespace {

[[noreturn]] void throwKind(const std::string& key, const char* wanted, const platform::Value& value) {
  throw std::invalid_argument("Intersection: \"" + key + "\" must be " + wanted + ", got " + value.typeName());
}

[[noreturn]] void throwUnset(const char* field) {
  throw std::runtime_error(std::string("Intersection.") + field + " was not given to this hit");
}

double numberOf(const std::string& key, const platform::Value& value) {
  if (!value.isNumber()) throwKind(key, "a number", value);
  // Both numeric kinds of Value are accepted; integers are widened to double.
  return value.isInt() ? static_cast<double>(value.asInt()) : value.asDouble();
}

template <typename T>
const T& handleOf(const std::string& key, const char* wanted, const platform::Value& value) {
  // A null result from the handle lookup is reported as the wrong kind for this key.
  const T* target = PropertyHandle<T>::in(value);
  if (target == nullptr) throwKind(key, wanted, value);
  return *target;
}

}  // namespace

Intersection::Intersection(double distance, const Vector3& point, std::shared_ptr<Object3D> object,
                           std::optional<int64_t> index, std::optional<Face> face)
    : distance_(distance), point_(point), index_(index), face_(std::move(face)), object_(std::move(object)) {}

Intersection::Intersection(const platform::ValueMap& map) {
  // A missing key and an explicit null give the same nullptr, so a null entry leaves the field
  // unset instead of failing the kind check.
  const auto present = [&map](const char* key) -> const platform::Value* {
    const platform::Value* value = map.find(key);
    return value != nullptr && !value->isNull() ? value : nullptr;
  };
  // Only the kind is checked and the number is discarded, so a wrong kind still throws but a valid
  // value leaves no trace.
  if (const platform::Value* value = present("instanceId")) numberOf("instanceId", *value);
  if (const platform::Value* value = present("distance")) distance_ = numberOf("distance", *value);
  if (const platform::Value* value = present("distanceToRay")) numberOf("distanceToRay", *value);
  if (const platform::Value* value = present("point")) point_ = handleOf<Vector3>("point", "a Vector3", *value);
  if (const platform::Value* value = present("index")) {
    if (!value->isNumber()) throwKind("index", "a number", *value);
    // Integers are taken as they are; only doubles go through Number::doubleToInt.
    index_ = value->isInt() ? value->asInt() : Number::doubleToInt(value->asDouble());
  }
  if (const platform::Value* value = present("face")) face_ = handleOf<Face>("face", "a Face", *value);
  if (const platform::Value* value = present("faceIndex")) numberOf("faceIndex", *value);
  if (const platform::Value* value = present("object")) {
    // A value that holds no Object3D leaves object_ null, and that becomes the kind error.
    object_ = value->asObject<Object3D>();
    if (!object_) throwKind("object", "an Object3D", *value);
  }
  if (const platform::Value* value = present("uv")) handleOf<Vector2>("uv", "a Vector2", *value);
  if (const platform::Value* value = present("uv2")) handleOf<Vector2>("uv2", "a Vector2", *value);
}

double Intersection::distance() const {
  // Only a record built from a map without "distance" reaches this throw, because the typed
  // constructor always sets distance_.
  if (!distance_) throwUnset("distance");
  return *distance_;
}

const Vector3& Intersection::point() const {
  if (!point_) throwUnset("point");
  return *point_;
}

int64_t Intersection::index() const {
  if (!index_) throwUnset("index");
  return *index_;
}

const std::shared_ptr<Object3D>& Intersection::object() const {
  if (!object_) throwUnset("object");
  return object_;
}

}  // namespace terravox::engine
