/*
 * Vector3's out-of-line members: component access by name, copies from smaller vectors, matrix and
 * quaternion transforms, and array conversions. Matrices are read column-major, so element 4 *
 * column + row holds that entry. Each transform copies the components into locals first, so the
 * receiver may feed its own result. The column and array readers share the detail list-range
 * helpers, which throw std::out_of_range on short lists.
 */
#include "terravox/engine/math/Vector3.h"

#include <stdexcept>
#include <string>

#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

// Only "x", "y" and "z" are accepted; any other name throws std::invalid_argument and changes
// nothing.
void Vector3::setP(std::string_view name, double value) {
  if (name == "x") {
    x = value;
  } else if (name == "y") {
    y = value;
  } else if (name == "z") {
    z = value;
  } else {
    throw std::invalid_argument(" Vector3.setP " + std::string(name) + " is not support ");
  }
}

// z keeps its old value.
Vector3& Vector3::copy(const Vector2& v) {
  x = v.x;
  y = v.y;
  return *this;
}

Vector3& Vector3::copy(const Vector4& v) {
  x = v.x.toDouble();
  y = v.y.toDouble();
  return *this;
}

Vector3& Vector3::applyMatrix4(const Matrix4& m) {
  const auto& e = m.elements;
  const double vx = x, vy = y, vz = z;
  // Perspective divide by the transformed w; an affine matrix gives w = 1, e.g. a translation of 5
  // along x maps (1, 2, 3) to (6, 2, 3). A zero denominator makes the components infinite or NaN.
  const double w = 1 / (e[3] * vx + e[7] * vy + e[11] * vz + e[15]);
  x = (e[0] * vx + e[4] * vy + e[8] * vz + e[12]) * w;
  y = (e[1] * vx + e[5] * vy + e[9] * vz + e[13]) * w;
  z = (e[2] * vx + e[6] * vy + e[10] * vz + e[14]) * w;
  return *this;
}

// Only the upper 3x3 is applied, so translation has no effect, and the result is normalised.
Vector3& Vector3::transformDirection(const Matrix4& m) {
  const auto& e = m.elements;
  const double vx = x, vy = y, vz = z;
  x = e[0] * vx + e[4] * vy + e[8] * vz;
  y = e[1] * vx + e[5] * vy + e[9] * vz;
  z = e[2] * vx + e[6] * vy + e[10] * vz;
  return normalize();
}

// Elements 12 to 14 are the translation column.
Vector3& Vector3::setFromMatrixPosition(const Matrix4& m) {
  x = m.elements[12];
  y = m.elements[13];
  z = m.elements[14];
  return *this;
}

Vector3& Vector3::setFromMatrixColumn(const Matrix4& m, size_t index) {
  // Rejects columns past 3 before fromArray reads elements index * 4 to index * 4 + 2 as floats.
  if (index > 3) detail::throwListRangeError(index, 4);
  return fromArray(std::span<const float>(m.elements), index * 4);
}

Vector3& Vector3::setFromMatrixScale(const Matrix4& m) {
  // Each call overwrites the receiver with a column of m, so the lengths are kept in locals and
  // stored together at the end.
  const double sx = setFromMatrixColumn(m, 0).length();
  const double sy = setFromMatrixColumn(m, 1).length();
  const double sz = setFromMatrixColumn(m, 2).length();
  x = sx;
  y = sy;
  z = sz;
  return *this;
}

Vector3& Vector3::applyMatrix3(const Matrix3& m) {
  const auto& e = m.elements;
  const double vx = x, vy = y, vz = z;
  // Column-major 3x3: element 3 * column + row.
  x = e[0] * vx + e[3] * vy + e[6] * vz;
  y = e[1] * vx + e[4] * vy + e[7] * vz;
  z = e[2] * vx + e[5] * vy + e[8] * vz;
  return *this;
}

Vector3& Vector3::applyNormalMatrix(const Matrix3& m) {
  // Normalises after applying the normal matrix, because that matrix need not preserve length.
  return applyMatrix3(m).normalize();
}

Vector3& Vector3::applyQuaternion(const Quaternion& q) {
  const double vx = x, vy = y, vz = z;
  const double qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
  // First half of q * v * conjugate(q): the product of q with the pure quaternion (v, 0).
  const double ix = qw * vx + qy * vz - qz * vy;
  const double iy = qw * vy + qz * vx - qx * vz;
  const double iz = qw * vz + qx * vy - qy * vx;
  const double iw = -qx * vx - qy * vy - qz * vz;
  // Multiplying by the conjugate leaves the rotated vector; for a non-unit q the result is also
  // scaled by the squared length of q.
  x = ix * qw + iw * -qx + iy * -qz - iz * -qy;
  y = iy * qw + iw * -qy + iz * -qx - ix * -qz;
  z = iz * qw + iw * -qz + ix * -qy - iy * -qx;
  return *this;
}

Vector3& Vector3::fromArray(std::span<const double> array, size_t offset) {
  detail::readEntries(array, offset, {&x, &y, &z});
  return *this;
}

Vector3& Vector3::fromArray(std::span<const float> array, size_t offset) {
  detail::readEntries(array, offset, {&x, &y, &z});
  return *this;
}

std::vector<double> Vector3::toArray(size_t offset) const {
  // The new list holds zeros before offset.
  std::vector<double> array(offset + 3, 0.0);
  detail::writeEntries(std::span<double>(array), offset, {x, y, z});
  return array;
}

std::vector<double>& Vector3::toArray(std::vector<double>& array, size_t offset) const {
  // The vector is only grown, never shrunk; entries outside offset to offset + 2 keep their
  // values.
  if (array.size() < offset + 3) array.resize(offset + 3, 0.0);
  detail::writeEntries(std::span<double>(array), offset, {x, y, z});
  return array;
}

std::span<double> Vector3::toArray(std::span<double> array, size_t offset) const {
  // Unlike the vector overload, a span cannot grow, so a short one throws std::out_of_range.
  return detail::writeEntries(array, offset, {x, y, z});
}

std::span<float> Vector3::toArray(std::span<float> array, size_t offset) const {
  return detail::writeEntries(array, offset, {x, y, z});
}

}  // namespace terravox::engine
