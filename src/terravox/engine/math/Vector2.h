#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace terravox::engine {

class BaseBufferAttribute;

// The engine's two-component double vector: texture coordinates, sizes (drawing buffer, shadow maps), a texture's
// offset, repeat and centre, a sprite's centre. Same conventions as Vector3: operations change and return the
// receiver, inputs are read before the receiver is written, nothing is validated. A vector can travel in a
// platform::Value by shared handle (a material's normal scale in its parameter map), hence the DynamicObject base.
class Vector2 : public platform::DynamicObject {
 public:
  static constexpr std::string_view type = "Vector2";

  double x = 0;
  double y = 0;

  constexpr Vector2() = default;
  constexpr explicit Vector2(double x) : x(x) {}
  constexpr Vector2(double x, double y) : x(x), y(y) {}

  // Read-only size aliases.
  double width() const { return x; }
  double height() const { return y; }

  Vector2& set(double newX, double newY) {
    x = newX;
    y = newY;
    return *this;
  }
  Vector2& copy(const Vector2& v) { return set(v.x, v.y); }
  Vector2 clone() const { return *this; }
  Vector2& add(const Vector2& v) { return set(x + v.x, y + v.y); }
  Vector2& addVectors(const Vector2& a, const Vector2& b) { return set(a.x + b.x, a.y + b.y); }
  Vector2& addScaledVector(const Vector2& v, double s) { return set(x + v.x * s, y + v.y * s); }
  Vector2& addScalar(double s) { return set(x + s, y + s); }
  Vector2& subVectors(const Vector2& a, const Vector2& b) { return set(a.x - b.x, a.y - b.y); }
  Vector2& multiply(const Vector2& v) { return set(x * v.x, y * v.y); }
  Vector2& multiplyScalar(double s) { return set(x * s, y * s); }
  Vector2& negate() { return set(-x, -y); }
  // Each component floored and kept as a double; a NaN or infinite component throws std::invalid_argument,
  // components before it keep their new values.
  Vector2& floor();
  double length() const { return std::sqrt(x * x + y * y); }

  // x, y = components 0 and 1 of item `index` of the attribute. A missing component throws std::out_of_range and
  // an integer one std::invalid_argument (these are float coordinates); x keeps its new value when y fails.
  // Defined in core/BaseBufferAttribute.cpp.
  Vector2& fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index);

  // Reads x, y from array[offset ..]; a list too short throws std::out_of_range.
  Vector2& fromArray(std::span<const double> array, size_t offset = 0);
  Vector2& fromArray(std::span<const float> array, size_t offset = 0);
  // A new list [x, y].
  std::vector<double> toArray() const { return {x, y}; }
  // Writes x, y at offset; the list is never grown, too short throws std::out_of_range.
  std::span<double> toArray(std::span<double> array, size_t offset = 0) const;
  std::span<float> toArray(std::span<float> array, size_t offset = 0) const;
  std::vector<double> toJSON() const { return {x, y}; }
  // {"x": x, "y": y}.
  platform::ValueMap toJson() const;
};

}  // namespace terravox::engine
