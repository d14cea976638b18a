/*
 * Static corner-point operations for ray picking's hit records. getNormal normalises a cross
 * product; getUV builds on getBarycoord, so a degenerate triangle gives uv1 * -2 - uv2 - uv3
 * instead of an error.
 */
#include "terravox/engine/math/Triangle.h"

#include <cmath>

#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

Vector3& Triangle::getNormal(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& target) {
  // With this operand order, a counter-clockwise triangle's normal points towards its viewer.
  const Vector3 normal = Vector3().crossVectors(Vector3().subVectors(c, b), Vector3().subVectors(a, b));
  const double lengthSq = normal.dot(normal);
  // Dividing by the root of the squared length is done only when that length is positive, so there
  // is no division by zero.
  if (lengthSq > 0) return target.copy(normal).multiplyScalar(1 / std::sqrt(lengthSq));
  return target.set(0, 0, 0);
}

Vector3& Triangle::getBarycoord(const Vector3& point, const Vector3& a, const Vector3& b, const Vector3& c,
                                Vector3& target) {
  const Vector3 ac = Vector3().subVectors(c, a);
  const Vector3 ab = Vector3().subVectors(b, a);
  const Vector3 ap = Vector3().subVectors(point, a);
  const double cc = ac.dot(ac);
  const double cb = ac.dot(ab);
  const double cp = ac.dot(ap);
  const double bb = ab.dot(ab);
  const double bp = ab.dot(ap);
  // Zero exactly when ab and ac are parallel, i.e. the corners are collinear.
  const double denominator = cc * bb - cb * cb;
  // Collinear corners: an arbitrary point outside the triangle.
  if (denominator == 0) return target.set(-2, -1, -1);
  // u is the weight of c and v the weight of b: for a = 0, b = (1, 0, 0), c = (0, 1, 0) and point
  // (0.25, 0.5, 0), u = 0.5, v = 0.25, giving (0.25, 0.25, 0.5).
  const double u = (bb * cp - cb * bp) / denominator;
  const double v = (cc * bp - cb * cp) / denominator;
  return target.set(1 - u - v, v, u);
}

Vector2& Triangle::getUV(const Vector3& point, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                         const Vector2& uv1, const Vector2& uv2, const Vector2& uv3, Vector2& target) {
  Vector3 weights;
  getBarycoord(point, p1, p2, p3, weights);
  Vector2 uv(0, 0);
  uv.addScaledVector(uv1, weights.x).addScaledVector(uv2, weights.y).addScaledVector(uv3, weights.z);
  return target.copy(uv);
}

}  // namespace terravox::engine
