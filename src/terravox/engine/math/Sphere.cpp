/*
 * Moves a bounding sphere by a matrix: the centre as a point, the radius by the largest axis
 * scale.
 */
#include "terravox/engine/math/Sphere.h"

#include "terravox/engine/math/Matrix4.h"

namespace terravox::engine {

Sphere& Sphere::applyMatrix4(const Matrix4& m) {
  center.applyMatrix4(m);
  radius *= m.getMaxScaleOnAxis();
  return *this;
}

}  // namespace terravox::engine
