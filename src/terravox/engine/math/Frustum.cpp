/*
 * Turns a clip or view-projection matrix into six inward-facing planes by adding or subtracting
 * its rows, and tests bounding spheres against them.
 */
#include "terravox/engine/math/Frustum.h"

#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine {

Frustum& Frustum::setFromProjectionMatrix(const Matrix4& m) {
  // Row r of m is e[r], e[4 + r], e[8 + r], e[12 + r]; each plane is the fourth row plus or minus another.
  const auto& e = m.elements;
  const double m0 = e[0], m1 = e[1], m2 = e[2], m3 = e[3];
  const double m4 = e[4], m5 = e[5], m6 = e[6], m7 = e[7];
  const double m8 = e[8], m9 = e[9], m10 = e[10], m11 = e[11];
  const double m12 = e[12], m13 = e[13], m14 = e[14], m15 = e[15];
  // Plane 0 is row 4 minus row 1, the w - x >= 0 half-space; normalising lets intersectsSphere
  // compare the plane distance directly with a radius.
  planes[0].setComponents(m3 - m0, m7 - m4, m11 - m8, m15 - m12).normalize();
  planes[1].setComponents(m3 + m0, m7 + m4, m11 + m8, m15 + m12).normalize();
  planes[2].setComponents(m3 + m1, m7 + m5, m11 + m9, m15 + m13).normalize();
  planes[3].setComponents(m3 - m1, m7 - m5, m11 - m9, m15 - m13).normalize();
  planes[4].setComponents(m3 - m2, m7 - m6, m11 - m10, m15 - m14).normalize();
  planes[5].setComponents(m3 + m2, m7 + m6, m11 + m10, m15 + m14).normalize();
  return *this;
}

bool Frustum::intersectsSphere(const Sphere& sphere) const {
  const double negativeRadius = -sphere.radius;
  for (const Plane& plane : planes) {
    const double distance = plane.normal.dot(sphere.center) + plane.constant;
    // A centre more than radius behind any one plane puts the whole sphere outside; a distance of
    // exactly -radius still passes.
    if (distance < negativeRadius) return false;
  }
  return true;
}

std::vector<std::vector<double>> Frustum::toJSON() const {
  std::vector<std::vector<double>> list;
  list.reserve(planes.size());
  for (const Plane& plane : planes) list.push_back(plane.toJSON());
  return list;
}

}  // namespace terravox::engine
