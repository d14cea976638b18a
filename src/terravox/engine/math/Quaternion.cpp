/*
 * Implements Quaternion's conversions from axis-angle, rotation matrices and Euler angles, its
 * products, and static helpers that blend or multiply quaternions stored as four entries of a flat
 * list. The flat helpers check every offset before reading. They read all source components into
 * locals before writing, so a destination may overlap a source. They work in double, which widens
 * float lists on read and rounds to float on write.
 */
#include "terravox/engine/math/Quaternion.h"

#include <cmath>
#include <string>

#include "platform/Console.h"
#include "terravox/engine/math/Euler.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

namespace {

// Entries offset .. offset + 3 must exist. The first entry is checked on its own so that an offset near the top of
// size_t cannot wrap offset + 3 round to a small index that passes.
void checkFlatRange(size_t offset, size_t size) {
  detail::checkListIndex(offset, size);
  detail::checkListIndex(offset + 3, size);
}

// t equal to 0, or two equal inputs, leave src0's values. t equal to 1 copies src1. Every range is
// checked before the first write.
template <typename T>
void slerp(std::span<double> dst, size_t dstOffset, std::span<const T> src0, size_t srcOffset0, std::span<const T> src1,
           size_t srcOffset1, double t) {
  checkFlatRange(srcOffset0, src0.size());
  checkFlatRange(srcOffset1, src1.size());
  checkFlatRange(dstOffset, dst.size());
  double x0 = src0[srcOffset0], y0 = src0[srcOffset0 + 1], z0 = src0[srcOffset0 + 2], w0 = src0[srcOffset0 + 3];
  const double x1 = src1[srcOffset1], y1 = src1[srcOffset1 + 1], z1 = src1[srcOffset1 + 2], w1 = src1[srcOffset1 + 3];

  if (t == 1) {
    x0 = x1;
    y0 = y1;
    z0 = z1;
    w0 = w1;
  } else if (t != 0 && (w0 != w1 || x0 != x1 || y0 != y1 || z0 != z1)) {
    double s = 1 - t;
    const double cos = x0 * x1 + y0 * y1 + z0 * z1 + w0 * w1;
    // A negative dot product flips src1 so that the blend takes the shorter arc. For example,
    // (0,0,0,1) and (0,0,0,-1) give cos = -1 and a linear blend, and the result stays (0,0,0,1)
    // for any t.
    const double dir = cos >= 0 ? 1 : -1;
    const double sqrSin = 1 - cos * cos;
    // The smallest positive double: the spherical branch runs whenever sqrSin is positive at all.
    if (sqrSin > 5e-324) {
      const double sin = std::sqrt(sqrSin);
      // For (0,0,0,1) and (1,0,0,0), len = atan2(1, 0) = pi/2. At t = 0.5 both weights are
      // sin(pi/4), giving about (0.7071, 0, 0, 0.7071).
      const double len = std::atan2(sin, cos * dir);
      s = std::sin(s * len) / sin;
      t = std::sin(t * len) / sin;
    }
    const double tDir = t * dir;
    x0 = x0 * s + x1 * tDir;
    y0 = y0 * s + y1 * tDir;
    z0 = z0 * s + z1 * tDir;
    w0 = w0 * s + w1 * tDir;
    // A linear blend leaves the unit sphere, so it is normalised.
    if (s == 1 - t) {
      const double f = 1 / std::sqrt(x0 * x0 + y0 * y0 + z0 * z0 + w0 * w0);
      x0 *= f;
      y0 *= f;
      z0 *= f;
      w0 *= f;
    }
  }
  dst[dstOffset] = x0;
  dst[dstOffset + 1] = y0;
  dst[dstOffset + 2] = z0;
  dst[dstOffset + 3] = w0;
}

// Checks the range before any store, then casts each value to T. Returns the whole list, not just
// the four entries written.
template <typename T>
std::span<T> writeFour(std::span<T> list, size_t offset, double x, double y, double z, double w) {
  checkFlatRange(offset, list.size());
  list[offset] = static_cast<T>(x);
  list[offset + 1] = static_cast<T>(y);
  list[offset + 2] = static_cast<T>(z);
  list[offset + 3] = static_cast<T>(w);
  return list;
}

}  // namespace

Quaternion& Quaternion::fromArray(std::span<const double> list, size_t offset) {
  checkFlatRange(offset, list.size());
  return store(list[offset], list[offset + 1], list[offset + 2], list[offset + 3]);
}

Quaternion& Quaternion::fromArray(std::span<const float> list, size_t offset) {
  checkFlatRange(offset, list.size());
  return store(list[offset], list[offset + 1], list[offset + 2], list[offset + 3]);
}

std::span<double> Quaternion::toArray(std::span<double> list, size_t offset) const {
  return writeFour(list, offset, x_, y_, z_, w_);
}

std::span<float> Quaternion::toArray(std::span<float> list, size_t offset) const {
  return writeFour(list, offset, x_, y_, z_, w_);
}

double Quaternion::length() const {
  return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_ + w_ * w_);
}

// The axis is used as given, so the result has unit length only for a unit axis. For example, axis
// (0,0,1) with angle pi/2 gives about (0, 0, 0.7071, 0.7071).
Quaternion& Quaternion::setFromAxisAngle(const Vector3& axis, double angle) {
  const double halfAngle = angle / 2;
  const double s = std::sin(halfAngle);
  return store(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

// Reads the upper 3x3 from the column-major storage. The result is a unit quaternion only when
// that 3x3 is a pure rotation. For the identity: trace 3, s = 0.5/2 = 0.25, w = 0.25/0.25 = 1 and
// x = y = z = 0.
Quaternion& Quaternion::setFromRotationMatrix(const Matrix4& m) {
  const auto& e = m.elements;
  const double m11 = e[0], m12 = e[4], m13 = e[8];
  const double m21 = e[1], m22 = e[5], m23 = e[9];
  const double m31 = e[2], m32 = e[6], m33 = e[10];
  const double trace = m11 + m22 + m33;
  if (trace > 0) {
    const double s = 0.5 / std::sqrt(trace + 1);
    return store((m32 - m23) * s, (m13 - m31) * s, (m21 - m12) * s, 0.25 / s);
  }
  // The largest diagonal entry picks which component comes from the square root, which keeps s
  // away from zero. For example, a half turn about x (diagonal 1, -1, -1) gives s = 4, x = 1 and
  // the other components 0.
  if (m11 > m22 && m11 > m33) {
    const double s = 2 * std::sqrt(1 + m11 - m22 - m33);
    return store(0.25 * s, (m12 + m21) / s, (m13 + m31) / s, (m32 - m23) / s);
  }
  if (m22 > m33) {
    const double s = 2 * std::sqrt(1 + m22 - m11 - m33);
    return store((m12 + m21) / s, 0.25 * s, (m23 + m32) / s, (m13 - m31) / s);
  }
  const double s = 2 * std::sqrt(1 + m33 - m11 - m22);
  return store((m13 + m31) / s, (m23 + m32) / s, 0.25 * s, (m21 - m12) / s);
}

// Hamilton product a * b. All components are copied first, so a or b may be this quaternion.
Quaternion& Quaternion::multiplyQuaternions(const Quaternion& a, const Quaternion& b) {
  const double ax = a.x_, ay = a.y_, az = a.z_, aw = a.w_;
  const double bx = b.x_, by = b.y_, bz = b.z_, bw = b.w_;
  return store(ax * bw + aw * bx + ay * bz - az * by, ay * bw + aw * by + az * bx - ax * bz,
               az * bw + aw * bz + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz);
}

Quaternion& Quaternion::setFromEuler(const Euler& euler, bool update) {
  const double c1 = std::cos(euler.x() / 2), c2 = std::cos(euler.y() / 2), c3 = std::cos(euler.z() / 2);
  const double s1 = std::sin(euler.x() / 2), s2 = std::sin(euler.y() / 2), s3 = std::sin(euler.z() / 2);
  // The components are written directly: the callback depends on update alone.
  switch (euler.orderIndex()) {
    case Euler::XYZ:
      x_ = s1 * c2 * c3 + c1 * s2 * s3;
      y_ = c1 * s2 * c3 - s1 * c2 * s3;
      z_ = c1 * c2 * s3 + s1 * s2 * c3;
      w_ = c1 * c2 * c3 - s1 * s2 * s3;
      break;
    case Euler::YXZ:
      x_ = s1 * c2 * c3 + c1 * s2 * s3;
      y_ = c1 * s2 * c3 - s1 * c2 * s3;
      z_ = c1 * c2 * s3 - s1 * s2 * c3;
      w_ = c1 * c2 * c3 + s1 * s2 * s3;
      break;
    case Euler::ZXY:
      x_ = s1 * c2 * c3 - c1 * s2 * s3;
      y_ = c1 * s2 * c3 + s1 * c2 * s3;
      z_ = c1 * c2 * s3 + s1 * s2 * c3;
      w_ = c1 * c2 * c3 - s1 * s2 * s3;
      break;
    case Euler::ZYX:
      x_ = s1 * c2 * c3 - c1 * s2 * s3;
      y_ = c1 * s2 * c3 + s1 * c2 * s3;
      z_ = c1 * c2 * s3 - s1 * s2 * c3;
      w_ = c1 * c2 * c3 + s1 * s2 * s3;
      break;
    case Euler::YZX:
      x_ = s1 * c2 * c3 + c1 * s2 * s3;
      y_ = c1 * s2 * c3 + s1 * c2 * s3;
      z_ = c1 * c2 * s3 - s1 * s2 * c3;
      w_ = c1 * c2 * c3 - s1 * s2 * s3;
      break;
    case Euler::XZY:
      x_ = s1 * c2 * c3 - c1 * s2 * s3;
      y_ = c1 * s2 * c3 - s1 * c2 * s3;
      z_ = c1 * c2 * s3 + s1 * s2 * c3;
      w_ = c1 * c2 * c3 + s1 * s2 * s3;
      break;
    // An unknown order leaves the components as they were. changed still runs if update is set.
    default:
      platform::Console::print("ENGINE.Quaternion: .setFromEuler() encountered an unknown order: " + euler.order());
      break;
  }
  if (update) changed();
  return *this;
}

void Quaternion::slerpFlat(std::span<double> dst, size_t dstOffset, std::span<const double> src0, size_t srcOffset0,
                           std::span<const double> src1, size_t srcOffset1, double t) {
  slerp(dst, dstOffset, src0, srcOffset0, src1, srcOffset1, t);
}

// Source floats are widened to double, and the result is written as double.
void Quaternion::slerpFlat(std::span<double> dst, size_t dstOffset, std::span<const float> src0, size_t srcOffset0,
                           std::span<const float> src1, size_t srcOffset1, double t) {
  slerp(dst, dstOffset, src0, srcOffset0, src1, srcOffset1, t);
}

// Both sources are read before writeFour checks dst, so dst may be one of the sources, and a dst
// that is out of range throws before anything is written.
std::span<double> Quaternion::multiplyQuaternionsFlat(std::span<double> dst, size_t dstOffset,
                                                      std::span<const double> src0, size_t srcOffset0,
                                                      std::span<const double> src1, size_t srcOffset1) {
  checkFlatRange(srcOffset0, src0.size());
  checkFlatRange(srcOffset1, src1.size());
  const double x0 = src0[srcOffset0], y0 = src0[srcOffset0 + 1], z0 = src0[srcOffset0 + 2], w0 = src0[srcOffset0 + 3];
  const double x1 = src1[srcOffset1], y1 = src1[srcOffset1 + 1], z1 = src1[srcOffset1 + 2], w1 = src1[srcOffset1 + 3];
  return writeFour(dst, dstOffset, x0 * w1 + w0 * x1 + y0 * z1 - z0 * y1, y0 * w1 + w0 * y1 + z0 * x1 - x0 * z1,
                   z0 * w1 + w0 * z1 + x0 * y1 - y0 * x1, w0 * w1 - x0 * x1 - y0 * y1 - z0 * z1);
}

}  // namespace terravox::engine
