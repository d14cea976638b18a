#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Value.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/MaterialField.h"
#include "terravox/engine/materials/detail/CopyHelpers.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine::detail {

// Builds the rows of Material::fields() from member pointers: the member's type picks the parameter reader, the
// value handed out by name, the JSON form and the copy modes, so a row only says which parts the field takes.

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

template <typename T>
struct Unwrapped {
  using type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>> {
  using type = T;
};
template <typename T>
struct Unwrapped<std::shared_ptr<T>> {
  using type = T;
};

template <auto Member>
struct MemberOf;
template <typename T, T Material::*Member>
struct MemberOf<Member> {
  using Stored = T;
  using Type = std::remove_const_t<T>;
  using Inner = typename Unwrapped<Type>::type;
  static constexpr bool isConst = std::is_const_v<T>;
  static constexpr bool isOptional = IsOptional<Type>::value || IsShared<Type>::value;
};

[[noreturn]] void typeError(const std::string& key, const platform::Value& value, const char* expected);
[[noreturn]] void propertyTypeError(const Material& material, const std::string& key, const platform::Value& value);

// A parameter value read as T. A null value is none for optional types and a type error otherwise; a colour may
// also come as a 0xRRGGBB integer.
template <typename T>
T readParameter(const std::string& key, const platform::Value& value) {
  if constexpr (IsOptional<T>::value) {
    if (value.isNull()) return std::nullopt;
    return readParameter<typename T::value_type>(key, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.isBool()) typeError(key, value, "a bool");
    return value.asBool();
  } else if constexpr (std::is_same_v<T, int>) {
    if (!value.isInt()) typeError(key, value, "an int");
    return static_cast<int>(value.asInt());
  } else if constexpr (std::is_same_v<T, double>) {
    if (!value.isNumber()) typeError(key, value, "a number");
    return value.asDouble();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.isString()) typeError(key, value, "a String");
    return value.asString();
  } else if constexpr (std::is_same_v<T, platform::ValueMap>) {
    if (!value.isMap()) typeError(key, value, "a Map");
    return value.asMap();
  } else if constexpr (std::is_same_v<T, std::shared_ptr<Color>>) {
    if (auto color = value.asObject<Color>()) return color;
    if (!value.isInt()) typeError(key, value, "a Color or an int");
    return std::make_shared<Color>(Color::fromHex(value.asInt()));
  } else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
    if (value.isNull()) return nullptr;
    auto texture = value.asObject<Texture>();
    if (!texture) typeError(key, value, "a Texture");
    return texture;
  } else if constexpr (std::is_same_v<T, std::shared_ptr<Vector2>>) {
    if (value.isNull()) return nullptr;
    auto vector = value.asObject<Vector2>();
    if (!vector) typeError(key, value, "a Vector2");
    return vector;
  } else {
    static_assert(std::is_same_v<T, std::shared_ptr<UniformsMap>>, "no parameter reader for this field type");
    auto uniforms = value.asObject<UniformsMap>();
    if (!uniforms) typeError(key, value, "a UniformsMap");
    return uniforms;
  }
}

// The kind of value a field of type T holds.
template <typename T>
constexpr MaterialField::ValueKind valueKindOf() {
  using Inner = typename Unwrapped<T>::type;
  using Kind = MaterialField::ValueKind;
  if constexpr (std::is_same_v<Inner, bool>)
    return Kind::Flag;
  else if constexpr (std::is_same_v<Inner, int>)
    return Kind::Integer;
  else if constexpr (std::is_same_v<Inner, double>)
    return Kind::Number;
  else if constexpr (std::is_same_v<Inner, std::string>)
    return Kind::Text;
  else if constexpr (std::is_same_v<Inner, Texture>)
    return Kind::Texture;
  else if constexpr (std::is_same_v<Inner, Color>)
    return Kind::Colour;
  else if constexpr (std::is_same_v<Inner, Vector2>)
    return Kind::Vector2;
  else if constexpr (std::is_same_v<Inner, platform::ValueMap>)
    return Kind::Map;
  else if constexpr (std::is_same_v<Inner, UniformsMap>)
    return Kind::Uniforms;
  else
    return Kind::Special;
}

// A field value as by-name access hands it out: objects as themselves, none as null.
template <typename T>
platform::Value valueOf(const T& field) {
  if constexpr (IsOptional<T>::value) {
    return field ? platform::Value(*field) : platform::Value();
  } else {
    return platform::Value(field);
  }
}

// A field value as the JSON record writes it: colours as 0xRRGGBB, textures by uuid (recorded in meta), vectors
// as [x, y], none as null.
template <typename T>
platform::Value jsonOf(const T& field, Object3dMeta& meta) {
  if constexpr (std::is_same_v<T, std::shared_ptr<Color>>) {
    return field ? platform::Value(field->getHex()) : platform::Value();
  } else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
    return field ? field->toJSON(&meta).at("uuid") : platform::Value();
  } else if constexpr (std::is_same_v<T, std::shared_ptr<Vector2>>) {
    return field ? platform::Value(platform::ValueList{field->x, field->y}) : platform::Value();
  } else {
    return valueOf(field);
  }
}

// Takes a field from the source as `mode` says; modes other than Share are for colours and vectors only.
template <typename T>
void copyValue(T& target, const T& source, CopyMode mode, const std::string& kind, std::string_view key) {
  if constexpr (std::is_same_v<T, std::shared_ptr<Color>> || std::is_same_v<T, std::shared_ptr<Vector2>>) {
    switch (mode) {
      case CopyMode::Share:
        target = source;
        return;
      case CopyMode::IntoOwn:
        copyIntoOwn(target, source, kind, key);
        return;
      case CopyMode::Fresh:
        target = freshClone(source);
        return;
      case CopyMode::IntoOwnOrNew:
        if (!source) {
          target = nullptr;
          return;
        }
        if (!target) target = std::make_shared<typename T::element_type>();
        target->copy(*source);
        return;
    }
  } else {
    if (mode != CopyMode::Share) {
      throw std::logic_error("ENGINE." + kind + ".copy: " + std::string(key) + " can only be shared");
    }
    target = source;
  }
}

// The row of a member field: its value kind, getter and copy. Chain the parts it takes part in.
template <auto Member>
class FieldRow {
  using Info = MemberOf<Member>;
  using Type = typename Info::Type;

 public:
  explicit FieldRow(std::string_view key) {
    row_.key = key;
    row_.valueKind = valueKindOf<Type>();
    row_.optional = Info::isOptional;
    row_.get = [](const Material& material) { return valueOf(material.*Member); };
    if constexpr (!Info::isConst) {
      row_.copy = [](Material& target, const Material& source, CopyMode mode, std::string_view key) {
        copyValue(target.*Member, source.*Member, mode, target.type, key);
      };
    }
  }

  // Parameter maps may set it.
  FieldRow& settable() {
    static_assert(!Info::isConst, "a constant field cannot be set");
    row_.set = [](Material& material, const std::string& key, const platform::Value& value) {
      material.*Member = readParameter<Type>(key, value);
    };
    return *this;
  }

  // The JSON record carries it whenever `When` holds.
  template <bool (*When)(const Material&)>
  FieldRow& json() {
    row_.json = [](const Material& material, std::string_view key, platform::ValueMap& record, Object3dMeta& meta) {
      if (When(material)) record.set(std::string(key), jsonOf(material.*Member, meta));
    };
    return *this;
  }

  // getProperty/setProperty know it; numbers and flags also hand out their storage.
  FieldRow& byName(MaterialField::ByName access) {
    row_.byName = access;
    if (access == MaterialField::ByName::ReadWrite) {
      row_.setProperty = [](Material& material, const std::string& key, const platform::Value& value) {
        material.*Member = readProperty(material, key, value, false);
      };
    } else if (access == MaterialField::ByName::ReadWriteOrNone) {
      row_.setProperty = [](Material& material, const std::string& key, const platform::Value& value) {
        material.*Member = readProperty(material, key, value, true);
      };
    }
    if constexpr (std::is_same_v<Type, double> || std::is_same_v<Type, bool> || std::is_same_v<Type, int>) {
      row_.storage = [](Material& material) { return ScalarStorage(&(material.*Member)); };
    }
    return *this;
  }

  // The common copy of every kind takes it.
  FieldRow& copiedByEveryKind() {
    row_.copiedByEveryKind = true;
    return *this;
  }

  operator MaterialField() const { return row_; }

 private:
  // setProperty's reading: numbers take any number, integers only integers, flags only bools, colours only colour
  // objects (and null where none is allowed).
  static Type readProperty(const Material& material, const std::string& key, const platform::Value& value,
                           bool noneAllowed) {
    if constexpr (std::is_same_v<Type, double>) {
      if (!value.isNumber()) propertyTypeError(material, key, value);
      return value.asDouble();
    } else if constexpr (std::is_same_v<Type, int>) {
      if (!value.isInt()) propertyTypeError(material, key, value);
      return static_cast<int>(value.asInt());
    } else if constexpr (std::is_same_v<Type, bool>) {
      if (!value.isBool()) propertyTypeError(material, key, value);
      return value.asBool();
    } else {
      static_assert(std::is_same_v<Type, std::shared_ptr<Color>>, "by-name writes take numbers, flags and colours");
      auto color = value.asObject<Color>();
      if (!color && !(noneAllowed && value.isNull())) propertyTypeError(material, key, value);
      return color;
    }
  }

  MaterialField row_;
};

}  // namespace terravox::engine::detail
