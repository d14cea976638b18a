/*
 * Implements the out-of-line Vector4 members: flooring, the 4x4 matrix transform, length, lookup
 * by index and the list reads and writes. The six fromArray and toArray overloads share two
 * templates that check each index just before using it, so a list too short leaves the earlier
 * components read or written before std::out_of_range is thrown. The JSON map is built from each
 * component's toValue.
 */
#include "terravox/engine/math/Vector4.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

namespace {

template <typename T>
void readFour(Vector4& v, std::span<const T> array, size_t offset) {
  // Pointers to the members, filled in order x, y, z, w: with only three entries past offset, x, y
  // and z are set and then the w index throws.
  Number* components[4] = {&v.x, &v.y, &v.z, &v.w};
  for (size_t i = 0; i < 4; ++i) {
    detail::checkListIndex(offset + i, array.size());
    *components[i] = Number(array[offset + i]);
  }
}

template <typename T>
std::span<T> writeFour(const Vector4& v, std::span<T> array, size_t offset) {
  const Number components[4] = {v.x, v.y, v.z, v.w};
  for (size_t i = 0; i < 4; ++i) {
    detail::checkListIndex(offset + i, array.size());
    if constexpr (std::is_same_v<T, Number>) {
      array[offset + i] = components[i];
    } else {
      array[offset + i] = static_cast<T>(components[i].toDouble());
    }
  }
  return array;
}

}  // namespace

Vector4& Vector4::floor() {
  x = Math::floor(x);
  y = Math::floor(y);
  z = Math::floor(z);
  w = Math::floor(w);
  return *this;
}

Vector4& Vector4::applyMatrix4(const Matrix4& m) {
  const auto& e = m.elements;
  // All four components are read before any is written, because every row uses all four old
  // values; e[12] .. e[15] form the column weighted by w.
  const double vx = x.toDouble(), vy = y.toDouble(), vz = z.toDouble(), vw = w.toDouble();
  x = e[0] * vx + e[4] * vy + e[8] * vz + e[12] * vw;
  y = e[1] * vx + e[5] * vy + e[9] * vz + e[13] * vw;
  z = e[2] * vx + e[6] * vy + e[10] * vz + e[14] * vw;
  w = e[3] * vx + e[7] * vy + e[11] * vz + e[15] * vw;
  return *this;
}

double Vector4::length() const {
  // Summed in double, so even integer components give a double length.
  const double dx = x.toDouble(), dy = y.toDouble(), dz = z.toDouble(), dw = w.toDouble();
  return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

Number Vector4::getComponent(int64_t index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("index is out of range: " + std::to_string(index));
  }
}

Vector4& Vector4::fromArray(std::span<const Number> array, size_t offset) {
  readFour(*this, array, offset);
  return *this;
}

Vector4& Vector4::fromArray(std::span<const double> array, size_t offset) {
  readFour(*this, array, offset);
  return *this;
}

Vector4& Vector4::fromArray(std::span<const float> array, size_t offset) {
  readFour(*this, array, offset);
  return *this;
}

std::span<Number> Vector4::toArray(std::span<Number> array, size_t offset) const {
  return writeFour(*this, array, offset);
}

std::span<double> Vector4::toArray(std::span<double> array, size_t offset) const {
  return writeFour(*this, array, offset);
}

std::span<float> Vector4::toArray(std::span<float> array, size_t offset) const {
  return writeFour(*this, array, offset);
}

platform::ValueMap Vector4::toJson() const {
  return platform::ValueMap{{"x", x.toValue()}, {"y", y.toValue()}, {"z", z.toValue()}, {"w", w.toValue()}};
}

}  // namespace terravox::engine
