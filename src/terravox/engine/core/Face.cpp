/*
 * Reads a mesh-hit face from a value map. Every integer key goes through one helper that takes
 * ints as they are and converts doubles with Number::doubleToInt. An optional normal must be a
 * Vector3 handle.
 */
#include "terravox/engine/core/Face.h"

#include <stdexcept>
#include <string>

#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

namespace {

// The error names the key, or says "nothing" when it is missing, so a bad map reports which field
// failed.
int64_t integerAt(const platform::ValueMap& map, const std::string& key) {
  const platform::Value* value = map.find(key);
  if (value == nullptr || !value->isNumber()) {
    throw std::invalid_argument("Face.fromJSON: \"" + key + "\" must be a number, got " +
                                (value == nullptr ? std::string("nothing") : value->typeName()));
  }
  return value->isInt() ? value->asInt() : Number::doubleToInt(value->asDouble());
}

}  // namespace

Face Face::fromJSON(const platform::ValueMap& map) {
  Face face;
  // Keys are read in this order, so a map with several bad keys reports the first of a, b, c.
  face.a = integerAt(map, "a");
  face.b = integerAt(map, "b");
  face.c = integerAt(map, "c");
  // A missing or null normal leaves the optional empty.
  if (const platform::Value* normal = map.find("normal"); normal != nullptr && !normal->isNull()) {
    const Vector3* vector = PropertyHandle<Vector3>::in(*normal);
    if (vector == nullptr) {
      throw std::invalid_argument("Face.fromJSON: \"normal\" must be a Vector3, got " + normal->typeName());
    }
    face.normal = *vector;
  }
  // materialIndex is required just like a, b and c; a map without it throws.
  face.materialIndex = integerAt(map, "materialIndex");
  return face;
}

}  // namespace terravox::engine
