#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox::engine {

// One entry of a uniform map: the uniform's "value", the "needsUpdate" switch the upload honours, and, on the light
// struct entries, the "properties" naming the struct's members. Every key may be absent: an entry without a value
// reads as null (the library's texture slots start that way), an entry without "needsUpdate" is uploaded.
//
// Entries are held by shared handle (see UniformsMap): a material and the uniform map of each program built for it
// may share one entry object, so a change through either reaches the upload.
class UniformEntry {
 public:
  // An entry without a value.
  UniformEntry() = default;
  explicit UniformEntry(UniformValue value) : value_(std::move(value)) {}

  bool hasValue() const { return value_.has_value(); }
  // The value; null when the entry has none. Colours, vectors, matrices, lists and records are changed in place
  // through their handles; setValue replaces the value (and gives the entry one when it had none).
  const UniformValue& value() const;
  void setValue(UniformValue value) { value_ = std::move(value); }
  // Takes the "value" key away.
  void removeValue() { value_.reset(); }

  // False makes the upload skip the entry; absent or true uploads it.
  std::optional<bool> needsUpdate;
  // Member names of a light struct entry; absent on every other entry. Nothing reads it.
  std::optional<std::vector<std::string>> properties;

 private:
  std::optional<UniformValue> value_;
};

}  // namespace terravox::engine
