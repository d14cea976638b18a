#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "terravox/engine/math/Plane.h"

namespace terravox::engine {

class Matrix4;
class Object3D;
class Sphere;

// A view volume bounded by six planes whose normals point inwards. The renderer culls objects and sprites
// against the camera's frustum every frame, and each shadow-casting light culls its casters against its shadow's
// frustum. After setFromProjectionMatrix the planes are, by index: 0 right (x <= w), 1 left (-w <= x), 2 bottom
// (-w <= y), 3 top (y <= w), 4 far (z <= w), 5 near (-w <= z), in OpenGL clip space.
class Frustum {
 public:
  std::array<Plane, 6> planes;

  Frustum() = default;

  Frustum& copy(const Frustum& frustum) {
    for (size_t i = 0; i < planes.size(); ++i) planes[i].copy(frustum.planes[i]);
    return *this;
  }
  Frustum clone() const { return *this; }
  // The normalised clip planes of m: a projection matrix, or projection times view for world-space planes.
  Frustum& setFromProjectionMatrix(const Matrix4& m);
  // False as soon as the sphere lies wholly outside one plane, in plane order; a sphere that only touches a
  // plane from outside is kept, and a NaN distance rejects nothing.
  bool intersectsSphere(const Sphere& sphere) const;

  // The object's geometry bounding sphere (computed first when the geometry has none yet), moved by the
  // object's world matrix, against the frustum. False for an object without geometry.
  // Defined in core/Object3D.cpp, as is intersectsSprite.
  bool intersectsObject(const Object3D& object) const;
  // The sphere around a sprite's unit quad (radius sqrt(1/2) about its origin), moved by its world matrix.
  bool intersectsSprite(const Object3D& sprite) const;

  // The six planes' lists in index order.
  std::vector<std::vector<double>> toJSON() const;
};

}  // namespace terravox::engine
