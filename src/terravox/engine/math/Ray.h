#pragma once

#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class Box3;
class Matrix4;
class Sphere;

// A half-line from `origin` along `direction`, with the distance and intersection queries of ray picking. The
// raycaster owns one; each pickable object copies it into its local space and tests it against its bounding
// sphere and box and then its triangles, segments or points; the game layer sets one directly for its ground
// probes. The queries take the direction as unit length (the raycaster normalises it, applyMatrix4 keeps it so).
// Work values live on the stack, so the queries allocate nothing and two rays never share state.
//
// An intersection returns a pointer to the caller's target holding the hit point, or null for no hit.
class Ray {
 public:
  Vector3 origin;
  Vector3 direction{0, 0, -1};

  Ray() = default;

  // Copies both; the direction is not normalised.
  Ray& set(const Vector3& newOrigin, const Vector3& newDirection) {
    origin.copy(newOrigin);
    direction.copy(newDirection);
    return *this;
  }
  Ray& copy(const Ray& ray) { return set(ray.origin, ray.direction); }
  Ray clone() const { return *this; }
  // The origin as a point, the direction by the upper 3x3 and renormalised.
  Ray& applyMatrix4(const Matrix4& m);

  // origin + direction * t.
  Vector3& at(double t, Vector3& target) const;
  // The point of the ray nearest to point: the origin when point lies behind it.
  Vector3& closestPointToPoint(const Vector3& point, Vector3& target) const;
  double distanceSqToPoint(const Vector3& point) const;
  // Squared distance between the ray and the segment; always writes the two closest points.
  double distanceSqToSegment(const Vector3& segStart, const Vector3& segEnd, Vector3& pointOnRay,
                             Vector3& pointOnSegment) const;

  // An empty sphere (negative radius) or a NaN distance or radius never intersects.
  bool intersectsSphere(const Sphere& sphere) const;
  // Slab test. The entry point, or the exit point for a ray that starts inside the box.
  Vector3* intersectBox(const Box3& box, Vector3& target) const;
  bool intersectsBox(const Box3& box) const;
  // Hits on an edge or a corner count, and so does a triangle through the origin. With backfaceCulling a
  // triangle whose counter-clockwise side faces away from the ray is missed. Defined inline below: mesh picking
  // runs it for every triangle of a mesh.
  Vector3* intersectTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool backfaceCulling,
                             Vector3& target) const;
};

inline Vector3* Ray::intersectTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool backfaceCulling,
                                       Vector3& target) const {
  const Vector3 edge1 = Vector3().subVectors(b, a);
  const Vector3 edge2 = Vector3().subVectors(c, a);
  const Vector3 normal = Vector3().crossVectors(edge1, edge2);

  double directionDotNormal = direction.dot(normal);
  double sign;
  if (directionDotNormal > 0) {
    if (backfaceCulling) return nullptr;
    sign = 1;
  } else if (directionDotNormal < 0) {
    sign = -1;
    directionDotNormal = -directionDotNormal;
  } else {
    // Parallel to the plane, a degenerate triangle, or NaN.
    return nullptr;
  }

  // Barycentric weights of b and c, scaled by directionDotNormal.
  const Vector3 offset = Vector3().subVectors(origin, a);
  const double weightOfB = sign * direction.dot(Vector3().crossVectors(offset, edge2));
  if (weightOfB < 0) return nullptr;
  const double weightOfC = sign * direction.dot(Vector3().crossVectors(edge1, offset));
  if (weightOfC < 0) return nullptr;
  if (weightOfB + weightOfC > directionDotNormal) return nullptr;
  const double offsetDotNormal = -sign * offset.dot(normal);
  // The triangle lies behind the origin.
  if (offsetDotNormal < 0) return nullptr;
  return &at(offsetDotNormal / directionDotNormal, target);
}

}  // namespace terravox::engine
