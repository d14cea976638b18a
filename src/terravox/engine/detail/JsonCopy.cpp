/*
 * Deep-copies a map by first scanning it recursively for engine object handles, which have no JSON
 * form, then encoding the whole map as JSON text and decoding it back into fresh values.
 */
#include "terravox/engine/detail/JsonCopy.h"

#include <stdexcept>
#include <string>

namespace terravox::engine::detail {

namespace {

// Depth first; stops at the first object inside any nested list or map, and is false for every
// other kind.
bool holdsObject(const platform::Value& value) {
  switch (value.kind()) {
    case platform::Value::Kind::Object:
      return true;
    case platform::Value::Kind::List:
      for (const auto& item : value.asList()) {
        if (holdsObject(item)) return true;
      }
      return false;
    case platform::Value::Kind::Map:
      for (const auto& [key, item] : value.asMap()) {
        if (holdsObject(item)) return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

platform::ValueMap jsonDeepCopy(const platform::ValueMap& map, std::string_view what) {
  const platform::Value whole(map);
  if (holdsObject(whole)) {
    throw std::invalid_argument(std::string(what) + " holds a value that cannot be encoded as JSON");
  }
  return platform::Value::fromJson(whole.toJson()).asMap();
}

}  // namespace terravox::engine::detail
