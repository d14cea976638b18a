#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"
#include "terravox/engine/core/ScalarStorage.h"

namespace terravox::engine {

class Material;
struct Object3dMeta;

// How a kind's copy takes one field from its source. Only colour and vector fields, which the material holds by
// shared handle, know more than Share.
enum class CopyMode {
  // The source's value, a handle to the source's very object for colours, vectors and textures.
  Share,
  // Copied into the object this material already holds; std::invalid_argument when either side has none.
  IntoOwn,
  // A new object equal to the source's; none when the source has none.
  Fresh,
  // Copied into this material's object, made first when it has none; none when the source has none.
  IntoOwnOrNew,
};

// One row of Material::fields(): a named field of the material record and everything that reaches it by name.
// Setting by parameter key (setValues), by-name property access (getProperty/setProperty, the animation binding),
// the kinds' copies and the JSON record all walk these rows, so a field added as one row is known to all of them.
// The functions are null where the field takes no part: a field no parameter map may set has no `set`, a field the
// JSON record leaves out has no `json`. Planes and the parameter keys that name no field ("instanced", "shading")
// have no `get`.
struct MaterialField {
  // The type of value the field holds, as the parameter maps carry it; Special for keys that name no field.
  enum class ValueKind { Flag, Integer, Number, Text, Texture, Colour, Vector2, Map, Uniforms, Planes, Special };
  // Whether getProperty/setProperty know the field: not at all, for reading only, for reading and writing, or for
  // reading and writing where none (null) is also a value.
  enum class ByName { No, ReadOnly, ReadWrite, ReadWriteOrNone };

  std::string_view key;
  ValueKind valueKind = ValueKind::Special;
  // True when the field is optional (std::optional or a handle that may be null): none is one of its values.
  bool optional = false;
  ByName byName = ByName::No;
  // The common copy every kind makes (Material::copy) takes the field.
  bool copiedByEveryKind = false;

  // Stores a parameter value under the key; throws std::invalid_argument for a value of the wrong type.
  void (*set)(Material& material, const std::string& key, const platform::Value& value) = nullptr;
  // The field's value: colours, vectors and textures as the material's own objects, none as null.
  platform::Value (*get)(const Material& material) = nullptr;
  // setProperty's write; throws std::invalid_argument for a value of the wrong type.
  void (*setProperty)(Material& material, const std::string& key, const platform::Value& value) = nullptr;
  // The field's storage when it is a number or flag known by name.
  ScalarStorage (*storage)(Material& material) = nullptr;
  // Takes the field from the source the way `mode` says.
  void (*copy)(Material& target, const Material& source, CopyMode mode, std::string_view key) = nullptr;
  // Adds the field to a JSON record when the record carries it; textures go into `meta`.
  void (*json)(const Material& material, std::string_view key, platform::ValueMap& record,
               Object3dMeta& meta) = nullptr;
};

// One row of a kind's copy table: a field of Material::fields() by key, and how the kind copies it.
struct CopiedField {
  const MaterialField* field;
  CopyMode mode;
};

}  // namespace terravox::engine
