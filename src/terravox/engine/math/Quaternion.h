#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "terravox/engine/math/detail/ChangeHook.h"

namespace terravox::engine {

class Euler;
class Matrix4;
class Vector3;

// The engine's rotation value: every scene node owns one and keeps it in step with its Euler rotation through
// the change callbacks of both. The component setters and the changing operations (copy, fromArray, products,
// conjugate, setFromAxisAngle, setFromRotationMatrix, and setFromEuler with update) call the change callback once,
// after all components are stored; setFromEuler without update does not, which is what lets a node update one side
// from the other without feedback. Components are doubles and nothing normalises implicitly.
//
// The callback is a plain function pointer with a context pointer, so a call costs one indirect call. A copy of
// a quaternion (clone, copy construction) gets no callback; assignment copies the components into the receiver,
// keeps the receiver's callback and calls it, as copy() does.
class Quaternion {
 public:
  using ChangeCallback = detail::ChangeHook::Function;

  static constexpr std::string_view type = "Quaternion";

  constexpr Quaternion() = default;
  constexpr Quaternion(double x, double y, double z, double w) : x_(x), y_(y), z_(z), w_(w) {}
  constexpr Quaternion(const Quaternion& other) : x_(other.x_), y_(other.y_), z_(other.z_), w_(other.w_) {}
  Quaternion& operator=(const Quaternion& other) { return copy(other); }

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double w() const { return w_; }
  void setX(double value) {
    x_ = value;
    changed();
  }
  void setY(double value) {
    y_ = value;
    changed();
  }
  void setZ(double value) {
    z_ = value;
    changed();
  }
  void setW(double value) {
    w_ = value;
    changed();
  }

  // Replaces the change callback; null restores the default, which does nothing.
  void onChange(ChangeCallback callback, void* context = nullptr) { changeHook_ = {callback, context}; }

  Quaternion clone() const { return Quaternion(x_, y_, z_, w_); }
  Quaternion& copy(const Quaternion& q) { return store(q.x_, q.y_, q.z_, q.w_); }
  // x, y, z, w = list[offset ..]; too short throws std::out_of_range without calling the callback.
  Quaternion& fromArray(std::span<const double> list, size_t offset = 0);
  Quaternion& fromArray(std::span<const float> list, size_t offset = 0);
  // list[offset ..] = x, y, z, w; too short throws std::out_of_range.
  std::span<double> toArray(std::span<double> list, size_t offset = 0) const;
  std::span<float> toArray(std::span<float> list, size_t offset = 0) const;
  std::vector<double> toJSON() const { return {x_, y_, z_, w_}; }
  double length() const;

  // (axis sin(angle / 2), cos(angle / 2)); the axis is taken as unit length.
  Quaternion& setFromAxisAngle(const Vector3& axis, double angle);
  Quaternion& setFromRotationMatrix(const Matrix4& m);
  Quaternion& multiply(const Quaternion& q) { return multiplyQuaternions(*this, q); }
  Quaternion& premultiply(const Quaternion& q) { return multiplyQuaternions(q, *this); }
  // The Hamilton product a x b, which rotates by b first and then by a.
  Quaternion& multiplyQuaternions(const Quaternion& a, const Quaternion& b);
  Quaternion& conjugate() { return store(-x_, -y_, -z_, w_); }
  // The rotation of the Euler angles in their order. The callback runs only when update is true, also for an
  // unknown order, which prints a message and keeps the components.
  Quaternion& setFromEuler(const Euler& euler, bool update = false);

  // Spherical interpolation from src0[srcOffset0 ..] to src1[srcOffset1 ..] along the shorter arc, written to
  // dst[dstOffset ..]; all inputs are read first, so dst may overlap either source. Ranges too short throw
  // std::out_of_range before anything is written.
  static void slerpFlat(std::span<double> dst, size_t dstOffset, std::span<const double> src0, size_t srcOffset0,
                        std::span<const double> src1, size_t srcOffset1, double t);
  static void slerpFlat(std::span<double> dst, size_t dstOffset, std::span<const float> src0, size_t srcOffset0,
                        std::span<const float> src1, size_t srcOffset1, double t);
  // The product src0 x src1 of two flat quaternions, written to dst[dstOffset ..]; dst may overlap either source.
  static std::span<double> multiplyQuaternionsFlat(std::span<double> dst, size_t dstOffset,
                                                   std::span<const double> src0, size_t srcOffset0,
                                                   std::span<const double> src1, size_t srcOffset1);

 private:
  Quaternion& store(double x, double y, double z, double w) {
    x_ = x;
    y_ = y;
    z_ = z;
    w_ = w;
    changed();
    return *this;
  }
  void changed() const { changeHook_.notify(); }

  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
  double w_ = 1;
  detail::ChangeHook changeHook_;
};

}  // namespace terravox::engine
