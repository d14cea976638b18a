/*
 * Keeps three angles with an order name and that name's cached position in orderList, and turns
 * rotation matrices and quaternions into angles for whichever of the six orders is set. The text
 * and its index always change together, so the conversion switches on the integer while the text
 * is kept for printing. Assignment, setOrder and fromArray notify once after every field is
 * written; the conversions write angles silently.
 */
#include "terravox/engine/math/Euler.h"

#include <cmath>
#include <stdexcept>

#include "platform/Console.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

// An order outside orderList is kept as given with index -1; construction runs no callback.
Euler::Euler(double x, double y, double z, std::string_view order)
    : x_(x), y_(y), z_(z), order_(order), orderIndex_(indexOfOrder(order)) {}

Euler::Euler(const Euler& other)
    : x_(other.x_), y_(other.y_), z_(other.z_), order_(other.order_), orderIndex_(other.orderIndex_) {}

Euler& Euler::operator=(const Euler& other) {
  x_ = other.x_;
  y_ = other.y_;
  z_ = other.z_;
  order_ = other.order_;
  orderIndex_ = other.orderIndex_;
  // Notified only after all five fields are copied, so the callback sees the complete new state;
  // self-assignment still notifies once.
  changed();
  return *this;
}

void Euler::setOrder(std::string_view value) {
  order_ = value;
  orderIndex_ = indexOfOrder(value);
  changed();
}

// Exact, case-sensitive comparison: "xyz" is not found and gives -1.
int Euler::indexOfOrder(std::string_view order) {
  for (size_t i = 0; i < orderList.size(); ++i) {
    if (orderList[i] == order) return static_cast<int>(i);
  }
  return -1;
}

Euler& Euler::fromArray(std::span<const double> list) {
  // Index 2 must exist, so a list of fewer than three entries throws before any angle is written.
  detail::checkListIndex(2, list.size());
  x_ = list[0];
  y_ = list[1];
  z_ = list[2];
  if (list.size() > 3) {
    // Truncation maps 4.9 to 4 (YXZ) and -0.5 to -0, which passes the test below and selects XYZ.
    const double code = std::trunc(list[3]);
    // NaN fails both tests, so it is rejected too.
    if (!(code >= 0 && code < 6)) {
      throw std::out_of_range("RangeError (index): Invalid value: Not in inclusive range 0..5: " +
                              Number(list[3]).toString());
    }
    order_ = orderList[static_cast<size_t>(code)];
    orderIndex_ = static_cast<int>(code);
  }
  changed();
  return *this;
}

std::vector<Number> Euler::toArray(size_t offset) const {
  // Entries before offset stay the integer 0: offset 2 gives {0, 0, x, y, z, index}.
  std::vector<Number> array(offset + 4, Number(0));
  toArray(std::span<Number>(array), offset);
  return array;
}

std::span<Number> Euler::toArray(std::span<Number> array, size_t offset) const {
  const Number values[4] = {x_, y_, z_, orderIndex_};
  for (size_t i = 0; i < 4; ++i) {
    detail::checkListIndex(offset + i, array.size());
    array[offset + i] = values[i];
  }
  return array;
}

Euler& Euler::setFromRotationMatrix(const Matrix4& m) {
  // Element (r, c), counting from 1, is e[(r - 1) + 4(c - 1)], so m13 is e[8].
  const auto& e = m.elements;
  const double m11 = e[0], m12 = e[4], m13 = e[8];
  const double m21 = e[1], m22 = e[5], m23 = e[9];
  const double m31 = e[2], m32 = e[6], m33 = e[10];
  // The pivot is tested unclamped (NaN counts as gimbal lock); only the arc sine gets the clamped value.
  const auto regular = [](double pivot) { return std::fabs(pivot) < 0.9999999; };
  const auto clamped = [](double pivot) { return MathUtils::clamp(pivot, -1.0, 1.0); };
  switch (orderIndex_) {
    case XYZ:
      // A 30 degree turn about y alone has m13 = 0.5, giving y = pi/6, and zero m23 and m12, so x
      // and z come out zero.
      y_ = std::asin(clamped(m13));
      if (regular(m13)) {
        x_ = std::atan2(-m23, m33);
        z_ = std::atan2(-m12, m11);
      } else {
        x_ = std::atan2(m32, m22);
        z_ = 0;
      }
      break;
    case YXZ:
      x_ = std::asin(-clamped(m23));
      if (regular(m23)) {
        y_ = std::atan2(m13, m33);
        z_ = std::atan2(m21, m22);
      } else {
        y_ = std::atan2(-m31, m11);
        z_ = 0;
      }
      break;
    case ZXY:
      x_ = std::asin(clamped(m32));
      if (regular(m32)) {
        y_ = std::atan2(-m31, m33);
        z_ = std::atan2(-m12, m22);
      } else {
        y_ = 0;
        z_ = std::atan2(m21, m11);
      }
      break;
    case ZYX:
      y_ = std::asin(-clamped(m31));
      if (regular(m31)) {
        x_ = std::atan2(m32, m33);
        z_ = std::atan2(m21, m11);
      } else {
        x_ = 0;
        z_ = std::atan2(-m12, m22);
      }
      break;
    case YZX:
      z_ = std::asin(clamped(m21));
      if (regular(m21)) {
        x_ = std::atan2(-m23, m22);
        y_ = std::atan2(-m31, m11);
      } else {
        x_ = 0;
        y_ = std::atan2(m13, m33);
      }
      break;
    case XZY:
      z_ = std::asin(-clamped(m12));
      if (regular(m12)) {
        x_ = std::atan2(m32, m22);
        y_ = std::atan2(m13, m11);
      } else {
        x_ = std::atan2(-m23, m33);
        y_ = 0;
      }
      break;
    default:
      platform::Console::print("ENGINE.Euler: .setFromRotationMatrix() encountered an unknown order: " + order_);
      break;
  }
  return *this;
}

Euler& Euler::setFromQuaternion(const Quaternion& q) {
  // The angles are read from the rounded float matrix, as every matrix in the engine holds floats.
  Matrix4 rotation;
  rotation.makeRotationFromQuaternion(q);
  return setFromRotationMatrix(rotation);
}

}  // namespace terravox::engine
