/*
 * Box operations beyond the header's inline ones: resetting to the empty box, fitting around
 * points, finding the centre and transforming by a matrix. The transform works by refitting the
 * box around its transformed corners.
 */
#include "terravox/engine/math/Box3.h"

#include <array>

#include "terravox/engine/math/Matrix4.h"

namespace terravox::engine {

Box3& Box3::makeEmpty() {
  min.set(Infinity, Infinity, Infinity);
  max.set(-Infinity, -Infinity, -Infinity);
  return *this;
}

Box3& Box3::setFromPoints(std::span<const Vector3> points) {
  // Resetting first keeps earlier bounds from surviving. For example, the points (1, 2, 3) and
  // (-1, 5, 0) then give min (-1, 2, 0) and max (1, 5, 3).
  makeEmpty();
  for (const Vector3& point : points) expandByPoint(point);
  return *this;
}

Vector3& Box3::getCenter(Vector3& target) const {
  if (isEmpty()) return target.set(0, 0, 0);
  return target.addVectors(min, max).multiplyScalar(0.5);
}

Box3& Box3::applyMatrix4(const Matrix4& m) {
  // An empty box returns unchanged, without transforming its corners.
  if (isEmpty()) return *this;
  // The corners live on the stack: no allocation, and nothing shared between calls.
  std::array<Vector3, 8> corners{
      Vector3(min.x, min.y, min.z), Vector3(min.x, min.y, max.z), Vector3(min.x, max.y, min.z),
      Vector3(min.x, max.y, max.z), Vector3(max.x, min.y, min.z), Vector3(max.x, min.y, max.z),
      Vector3(max.x, max.y, min.z), Vector3(max.x, max.y, max.z),
  };
  for (Vector3& corner : corners) corner.applyMatrix4(m);
  // Refitting axis-aligned bounds around the rotated corners can grow the box. For example, the
  // cube from -0.5 to 0.5 rotated 45 degrees about z spans about ±0.707 in x and y.
  return setFromPoints(corners);
}

}  // namespace terravox::engine
