#include "terravox/engine/math/Ray.h"

#include <cmath>

#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine {
namespace {

double distanceSq(const Vector3& a, const Vector3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The slab bounds of one axis in ray parameters, ordered by the sign of the inverse direction (so -0 counts as
// negative). The products stay as IEEE gives them: 0 * infinity is NaN, which the slab test then ignores.
void slab(double low, double high, double origin, double inverseDirection, double& tNear, double& tFar) {
  if (inverseDirection >= 0) {
    tNear = (low - origin) * inverseDirection;
    tFar = (high - origin) * inverseDirection;
  } else {
    tNear = (high - origin) * inverseDirection;
    tFar = (low - origin) * inverseDirection;
  }
}

}  // namespace

Ray& Ray::applyMatrix4(const Matrix4& m) {
  origin.applyMatrix4(m);
  direction.transformDirection(m);
  return *this;
}

Vector3& Ray::at(double t, Vector3& target) const {
  return target.set(origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t);
}

Vector3& Ray::closestPointToPoint(const Vector3& point, Vector3& target) const {
  const double t = Vector3().subVectors(point, origin).dot(direction);
  if (t < 0) return target.copy(origin);
  return at(t, target);
}

double Ray::distanceSqToPoint(const Vector3& point) const {
  Vector3 nearest;
  return distanceSq(closestPointToPoint(point, nearest), point);
}

bool Ray::intersectsSphere(const Sphere& sphere) const {
  // A negative radius marks an empty sphere, which squaring alone would turn into a real one.
  if (!(sphere.radius >= 0)) return false;
  return distanceSqToPoint(sphere.center) <= sphere.radius * sphere.radius;
}

Vector3* Ray::intersectBox(const Box3& box, Vector3& target) const {
  double tMin, tMax, tyMin, tyMax, tzMin, tzMax;
  slab(box.min.x, box.max.x, origin.x, 1 / direction.x, tMin, tMax);
  slab(box.min.y, box.max.y, origin.y, 1 / direction.y, tyMin, tyMax);
  if (tMin > tyMax || tyMin > tMax) return nullptr;
  // A NaN bound (origin on a slab plane of an axis the ray runs parallel to) gives way to the other axis.
  if (tyMin > tMin || std::isnan(tMin)) tMin = tyMin;
  if (tyMax < tMax || std::isnan(tMax)) tMax = tyMax;
  slab(box.min.z, box.max.z, origin.z, 1 / direction.z, tzMin, tzMax);
  if (tMin > tzMax || tzMin > tMax) return nullptr;
  if (tzMin > tMin || std::isnan(tMin)) tMin = tzMin;
  if (tzMax < tMax || std::isnan(tMax)) tMax = tzMax;
  if (tMax < 0) return nullptr;
  return &at(tMin >= 0 ? tMin : tMax, target);
}

bool Ray::intersectsBox(const Box3& box) const {
  Vector3 hit;
  return intersectBox(box, hit) != nullptr;
}

double Ray::distanceSqToSegment(const Vector3& segStart, const Vector3& segEnd, Vector3& pointOnRay,
                                Vector3& pointOnSegment) const {
  // Closest points on the ray parameter s0 >= 0 and the segment parameter s1 in [-extent, extent], measured from
  // the segment's centre.
  const Vector3 segCenter = Vector3().addVectors(segStart, segEnd).multiplyScalar(0.5);
  const Vector3 segDirection = Vector3().subVectors(segEnd, segStart).normalize();
  const Vector3 offset = Vector3().subVectors(origin, segCenter);
  const double extent = segStart.distanceTo(segEnd) * 0.5;
  const double a01 = -direction.dot(segDirection);
  const double b0 = offset.dot(direction);
  const double b1 = -offset.dot(segDirection);
  const double c = offset.dot(offset);
  const double det = std::fabs(1 - a01 * a01);
  auto clampToSegment = [extent](double s) { return Math::min(Math::max(-extent, s), extent); };
  // The squared distance once s0 is the best ray parameter for a fixed s1.
  auto distanceForSegmentParameter = [b1, c](double s0, double s1) { return -s0 * s0 + s1 * (s1 + 2 * b1) + c; };

  double s0, s1, sqrDistance;
  if (det > 0) {
    s0 = a01 * b1 - b0;
    s1 = a01 * b0 - b1;
    const double extentDet = extent * det;
    if (s0 >= 0) {
      if (s1 >= -extentDet && s1 <= extentDet) {
        // Both closest points lie inside their ranges.
        s0 /= det;
        s1 /= det;
        sqrDistance = s0 * (s0 + a01 * s1 + 2 * b0) + s1 * (a01 * s0 + s1 + 2 * b1) + c;
      } else {
        s1 = s1 > extentDet ? extent : -extent;
        s0 = Math::max(0.0, -(a01 * s1 + b0));
        sqrDistance = distanceForSegmentParameter(s0, s1);
      }
    } else if (s1 <= -extentDet) {
      s0 = Math::max(0.0, -(-a01 * extent + b0));
      s1 = s0 > 0 ? -extent : clampToSegment(-b1);
      sqrDistance = distanceForSegmentParameter(s0, s1);
    } else if (s1 <= extentDet) {
      s0 = 0;
      s1 = clampToSegment(-b1);
      sqrDistance = s1 * (s1 + 2 * b1) + c;
    } else {
      s0 = Math::max(0.0, -(a01 * extent + b0));
      s1 = s0 > 0 ? extent : clampToSegment(-b1);
      sqrDistance = distanceForSegmentParameter(s0, s1);
    }
  } else {
    // Parallel: the segment end further along the ray, and the ray point nearest to it.
    s1 = a01 > 0 ? -extent : extent;
    s0 = Math::max(0.0, -(a01 * s1 + b0));
    sqrDistance = distanceForSegmentParameter(s0, s1);
  }
  at(s0, pointOnRay);
  pointOnSegment.copy(segCenter).addScaledVector(segDirection, s1);
  return sqrDistance;
}

}  // namespace terravox::engine
