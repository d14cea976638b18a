#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

class BaseBufferAttribute;
class Matrix4;

// The engine's four-component vector: viewports and scissor rectangles of the renderer and render targets, the
// clear colour cache, shadow-map viewports, skin indices and weights. Each component is a Number that keeps its
// kind: a viewport set from integer pixel sizes stays integral through set, copy, add, negate, multiplyScalar by
// an integer and floor, so the renderer can hand it to GL as integers; divideScalar, length and applyMatrix4 give
// doubles. Same chaining and aliasing conventions as Vector3.
class Vector4 {
 public:
  static constexpr std::string_view type = "Vector4";

  Number x;
  Number y;
  Number z;
  Number w;

  constexpr Vector4() = default;
  constexpr explicit Vector4(Number x, Number y = 0, Number z = 0, Number w = 0) : x(x), y(y), z(z), w(w) {}

  // Read-only size aliases of a rectangle (x, y, width, height).
  Number width() const { return z; }
  Number height() const { return w; }

  Vector4& set(Number newX, Number newY, Number newZ, Number newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
    return *this;
  }
  Vector4& copy(const Vector4& v) { return set(v.x, v.y, v.z, v.w); }
  Vector4 clone() const { return *this; }
  Vector4& add(const Vector4& v) { return set(x + v.x, y + v.y, z + v.z, w + v.w); }
  Vector4& addVectors(const Vector4& a, const Vector4& b) { return set(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
  Vector4& subVectors(const Vector4& a, const Vector4& b) { return set(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
  Vector4& multiplyScalar(Number s) { return set(x * s, y * s, z * s, w * s); }
  // Multiplies by the reciprocal, a double, so every component becomes a double.
  Vector4& divideScalar(Number s) { return multiplyScalar(1.0 / s.toDouble()); }
  Vector4& negate() { return set(-x, -y, -z, -w); }
  // Each component floored to an integer; a NaN or infinite component throws std::invalid_argument, components
  // before it keep their new values.
  Vector4& floor();
  Vector4& applyMatrix4(const Matrix4& m);

  Number dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
  double length() const;
  Number manhattanLength() const { return x.abs() + y.abs() + z.abs() + w.abs(); }
  // Compares values, not kinds; NaN equals nothing.
  bool equals(const Vector4& v) const { return v.x == x && v.y == y && v.z == z && v.w == w; }
  // x, y, z or w for 0..3; another index throws std::out_of_range "index is out of range: <index>".
  Number getComponent(int64_t index) const;

  // Reads the four components from array[offset ..], kinds kept; too short throws std::out_of_range.
  // x, y, z, w = components 0 .. 3 of item `index` of the attribute, each keeping its kind; w is the integer 0
  // when the item has no fourth component. A missing x, y or z throws std::out_of_range; the components read
  // before it keep their new values.
  // Defined in core/BaseBufferAttribute.cpp.
  Vector4& fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index);
  Vector4& fromArray(std::span<const Number> array, size_t offset = 0);
  Vector4& fromArray(std::span<const double> array, size_t offset = 0);
  Vector4& fromArray(std::span<const float> array, size_t offset = 0);
  // Writes the four components at offset; the list is never grown, too short throws std::out_of_range.
  std::span<Number> toArray(std::span<Number> array, size_t offset = 0) const;
  std::span<double> toArray(std::span<double> array, size_t offset = 0) const;
  std::span<float> toArray(std::span<float> array, size_t offset = 0) const;
  std::vector<Number> toJSON() const { return {x, y, z, w}; }
  // {"x": x, "y": y, "z": z, "w": w}, kinds kept.
  platform::ValueMap toJson() const;
};

}  // namespace terravox::engine
