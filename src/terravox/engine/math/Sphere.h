#pragma once

#include <vector>

#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class Matrix4;

// A bounding sphere over an owned centre. Geometries keep one as their bounding sphere; the renderer culls
// objects by it against the camera's frustum and ray picking rejects objects whose sphere the ray misses. A
// negative radius marks an empty sphere: a new sphere has centre (0, 0, 0) and radius -1.
class Sphere {
 public:
  Vector3 center;
  double radius = -1;

  Sphere() = default;

  Sphere& set(const Vector3& newCenter, double newRadius) {
    center.copy(newCenter);
    radius = newRadius;
    return *this;
  }
  Sphere& copy(const Sphere& sphere) { return set(sphere.center, sphere.radius); }
  Sphere clone() const { return *this; }
  // Moves the centre as a point (divided by w) and scales the radius by the largest axis scale of m.
  Sphere& applyMatrix4(const Matrix4& m);

  // [center.x, center.y, center.z, radius].
  std::vector<double> toJSON() const { return {center.x, center.y, center.z, radius}; }
};

}  // namespace terravox::engine
