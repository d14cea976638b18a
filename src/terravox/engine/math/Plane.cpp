/*
 * Normalises planes and moves them through a 4x4 transform.
 */
#include "terravox/engine/math/Plane.h"

#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"

namespace terravox::engine {

Plane& Plane::normalize() {
  const double inverseLength = 1 / normal.length();
  normal.multiplyScalar(inverseLength);
  constant *= inverseLength;
  return *this;
}

Plane& Plane::applyMatrix4(const Matrix4& m) {
  Matrix3 normalMatrix;
  normalMatrix.getNormalMatrix(m);
  return applyMatrix4(m, normalMatrix);
}

Plane& Plane::applyMatrix4(const Matrix4& m, const Matrix3& normalMatrix) {
  Vector3 referencePoint;
  // The point is taken before the normal changes, because coplanarPoint reads the old normal and
  // constant. For example, y = 2 (normal 0,1,0, constant -2) translated up by 3 gives constant -5.
  coplanarPoint(referencePoint).applyMatrix4(m);
  normal.applyMatrix3(normalMatrix).normalize();
  constant = -referencePoint.dot(normal);
  return *this;
}

}  // namespace terravox::engine
