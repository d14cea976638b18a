#pragma once

#include <string_view>
#include <vector>

#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class Matrix3;
class Matrix4;

// An infinite plane in Hessian normal form: the points p with normal . p + constant = 0, the normal pointing to
// the positive side. Frustums bound their volume with six; material clipping, the renderer's clipping and the
// reflector and refractor effects keep planes and move them into view space with applyMatrix4. Nothing
// normalises implicitly except normalize and applyMatrix4; a zero normal gives NaN, unreported.
class Plane {
 public:
  static constexpr std::string_view type = "Plane";

  Vector3 normal{1, 0, 0};
  double constant = 0;

  Plane() = default;

  Plane& setComponents(double x, double y, double z, double w) {
    normal.set(x, y, z);
    constant = w;
    return *this;
  }
  // Keeps the normal as given (not normalised); the constant puts point on the plane.
  Plane& setFromNormalAndCoplanarPoint(const Vector3& newNormal, const Vector3& point) {
    normal.copy(newNormal);
    constant = -point.dot(normal);
    return *this;
  }
  Plane& copy(const Plane& plane) {
    normal.copy(plane.normal);
    constant = plane.constant;
    return *this;
  }
  Plane clone() const { return *this; }
  // Divides normal and constant by the normal's length.
  Plane& normalize();
  Plane& negate() {
    constant = -constant;
    normal.negate();
    return *this;
  }
  // normal * -constant: the plane's point nearest to the origin when the normal is of unit length.
  Vector3& coplanarPoint(Vector3& target) const { return target.copy(normal).multiplyScalar(-constant); }
  // Transforms the plane by m, deriving the normal matrix (inverse transpose of m's upper 3x3) from m.
  Plane& applyMatrix4(const Matrix4& m);
  // Transforms the plane by m with a normal matrix the caller already has.
  Plane& applyMatrix4(const Matrix4& m, const Matrix3& normalMatrix);

  // [normal.x, normal.y, normal.z, constant].
  std::vector<double> toJSON() const { return {normal.x, normal.y, normal.z, constant}; }
};

}  // namespace terravox::engine
