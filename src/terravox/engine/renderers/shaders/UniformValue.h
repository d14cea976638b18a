#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {

class Texture;
class UniformRecord;
class UniformValue;

using UniformList = std::vector<UniformValue>;

// The "value" of a uniform entry: what one GL uniform (or struct, or array) is set from.
//
// Numbers, truth values and null are held inline. Everything else is held by shared handle, because a uniform
// value is often the very object that someone else changes in place:
//   - colours, vectors and matrices belong to the uniform map; the material refresh copies into them, and a value
//     may also be an object of another owner (a node's position handed to the sky shader), shared by its handle;
//   - textures are shared with the materials and render targets that own them;
//   - lists (UniformList) are shared by reference: the lit materials' light entries hold the light state's own
//     lists and records, which the light set-up rewrites in place every frame;
//   - records (UniformRecord) are the per-light structs, one per light, owned by the light set-up.
// A copy of a UniformValue shares all of these; cloneUniforms decides what a clone copies.
//
// The kind is the variant's index, so the uniform upload dispatches on it without looking at any names.
class UniformValue {
 public:
  enum class Kind {
    Null,
    Bool,
    Int,
    Double,
    Color,
    Vector2,
    Vector3,
    Vector4,
    Matrix3,
    Matrix4,
    Texture,
    List,
    Record
  };

  using Data = std::variant<std::monostate, bool, int64_t, double, std::shared_ptr<Color>, std::shared_ptr<Vector2>,
                            std::shared_ptr<Vector3>, std::shared_ptr<Vector4>, std::shared_ptr<Matrix3>,
                            std::shared_ptr<Matrix4>, std::shared_ptr<Texture>, std::shared_ptr<UniformList>,
                            std::shared_ptr<UniformRecord>>;

  UniformValue() = default;
  UniformValue(std::nullptr_t) {}
  UniformValue(bool b) : data_(b) {}
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) UniformValue(T i) : data_(static_cast<int64_t>(i)) {}
  UniformValue(double d) : data_(d) {}
  UniformValue(float f) : data_(static_cast<double>(f)) {}

  // A new object owned by the value (and whoever shares it later).
  UniformValue(const Color& c) : data_(std::make_shared<Color>(c)) {}
  UniformValue(const Vector2& v) : data_(std::make_shared<Vector2>(v)) {}
  UniformValue(const Vector3& v) : data_(std::make_shared<Vector3>(v)) {}
  UniformValue(const Vector4& v) : data_(std::make_shared<Vector4>(v)) {}
  UniformValue(const Matrix3& m) : data_(std::make_shared<Matrix3>(m)) {}
  UniformValue(const Matrix4& m) : data_(std::make_shared<Matrix4>(m)) {}
  UniformValue(UniformList list) : data_(std::make_shared<UniformList>(std::move(list))) {}

  // The given object itself; a null handle gives the null value.
  UniformValue(std::shared_ptr<Color> c) : data_(handle(std::move(c))) {}
  UniformValue(std::shared_ptr<Vector2> v) : data_(handle(std::move(v))) {}
  UniformValue(std::shared_ptr<Vector3> v) : data_(handle(std::move(v))) {}
  UniformValue(std::shared_ptr<Vector4> v) : data_(handle(std::move(v))) {}
  UniformValue(std::shared_ptr<Matrix3> m) : data_(handle(std::move(m))) {}
  UniformValue(std::shared_ptr<Matrix4> m) : data_(handle(std::move(m))) {}
  UniformValue(std::shared_ptr<UniformList> list) : data_(handle(std::move(list))) {}
  UniformValue(std::shared_ptr<UniformRecord> record) : data_(handle(std::move(record))) {}
  // Any texture kind.
  template <typename T>
  requires std::is_convertible_v<T*, Texture*> UniformValue(std::shared_ptr<T> texture)
      : data_(handle(std::shared_ptr<Texture>(std::move(texture)))) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  const Data& data() const { return data_; }

  bool isNull() const { return kind() == Kind::Null; }
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Double; }

  // The held value, or a default when it holds another kind: false, 0, null handles.
  bool asBool() const { return get<bool>(false); }
  int64_t asInt() const { return get<int64_t>(0); }
  // An integer or a double as a double; 0 for anything else.
  double asDouble() const;
  std::shared_ptr<Color> color() const { return get<std::shared_ptr<Color>>(nullptr); }
  std::shared_ptr<Vector2> vector2() const { return get<std::shared_ptr<Vector2>>(nullptr); }
  std::shared_ptr<Vector3> vector3() const { return get<std::shared_ptr<Vector3>>(nullptr); }
  std::shared_ptr<Vector4> vector4() const { return get<std::shared_ptr<Vector4>>(nullptr); }
  std::shared_ptr<Matrix3> matrix3() const { return get<std::shared_ptr<Matrix3>>(nullptr); }
  std::shared_ptr<Matrix4> matrix4() const { return get<std::shared_ptr<Matrix4>>(nullptr); }
  std::shared_ptr<Texture> texture() const { return get<std::shared_ptr<Texture>>(nullptr); }
  std::shared_ptr<UniformList> list() const { return get<std::shared_ptr<UniformList>>(nullptr); }
  std::shared_ptr<UniformRecord> record() const { return get<std::shared_ptr<UniformRecord>>(nullptr); }

 private:
  // The handle as data, or null data for a null handle.
  template <typename T>
  static Data handle(std::shared_ptr<T> object) {
    if (!object) return Data();
    return Data(std::move(object));
  }

  template <typename T>
  T get(T fallback) const {
    if (const T* held = std::get_if<T>(&data_)) return *held;
    return fallback;
  }

  Data data_;
};

}  // namespace terravox::engine
