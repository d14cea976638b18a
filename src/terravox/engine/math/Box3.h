#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class BaseBufferAttribute;
class Matrix4;

// An axis-aligned bounding box over two owned corners. Geometries keep one as their bounding box, ray picking
// tests boxes before it tests triangles, and the glTF loader fills them from a model's stored bounds. A box is
// empty when max lies below min on some axis (a NaN comparison does not count); a new box is the empty box
// min = (L, L, L), max = (-L, -L, -L) with L = Infinity, the largest finite double.
class Box3 {
 public:
  static constexpr std::string_view type = "Box3";
  static constexpr double Infinity = Math::Infinity;

  Vector3 min{Infinity, Infinity, Infinity};
  Vector3 max{-Infinity, -Infinity, -Infinity};

  Box3() = default;

  Box3& set(const Vector3& newMin, const Vector3& newMax) {
    min.copy(newMin);
    max.copy(newMax);
    return *this;
  }
  Box3& copy(const Box3& box) { return set(box.min, box.max); }
  Box3 clone() const { return *this; }
  Box3& makeEmpty();
  bool isEmpty() const { return max.x < min.x || max.y < min.y || max.z < min.z; }

  Box3& expandByPoint(const Vector3& point) {
    min.min(point);
    max.max(point);
    return *this;
  }
  Box3& expandByVector(const Vector3& v) {
    min.sub(v);
    max.add(v);
    return *this;
  }
  // The smallest box holding every point, grown in list order; an empty list gives the empty box.
  Box3& setFromPoints(std::span<const Vector3> points);

  // The bounds of the attribute's items (x, y, z of items 0 .. count - 1); NaN components are ignored, and an
  // attribute without items gives the empty box. Throws std::out_of_range for items of fewer than three components.
  // Defined in core/BaseBufferAttribute.cpp.
  Box3& setFromBufferAttribute(const BaseBufferAttribute& attribute);

  // The middle of the box, or (0, 0, 0) for an empty box.
  Vector3& getCenter(Vector3& target) const;
  // The box around the eight transformed corners (as points, divided by w); an empty box stays as it is.
  Box3& applyMatrix4(const Matrix4& m);

  // [[min.x, min.y, min.z], [max.x, max.y, max.z]].
  std::vector<std::vector<double>> toJSON() const { return {min.toJSON(), max.toJSON()}; }
};

}  // namespace terravox::engine
