#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "terravox/engine/math/Math.h"

namespace terravox::engine {

class BaseBufferAttribute;
class Camera;
class Matrix3;
class Matrix4;
class Quaternion;
class Vector2;
class Vector4;

// The engine's three-component double vector: positions, directions, scales, normals, box corners, ray origins,
// camera eye and target points. Operations change the receiver and return it so they chain; every operation reads
// its inputs before it writes, so the receiver may also be an argument. Nothing is validated: zero divisors and
// NaN give what IEEE arithmetic gives. Hot in the renderer and the game logic, so the arithmetic is inline.
class Vector3 {
 public:
  static constexpr std::string_view type = "Vector3";

  double x = 0;
  double y = 0;
  double z = 0;

  constexpr Vector3() = default;
  constexpr explicit Vector3(double x) : x(x) {}
  constexpr Vector3(double x, double y, double z = 0) : x(x), y(y), z(z) {}

  // Sets x and y; z keeps its value.
  Vector3& set(double newX, double newY) {
    x = newX;
    y = newY;
    return *this;
  }
  Vector3& set(double newX, double newY, double newZ) {
    x = newX;
    y = newY;
    z = newZ;
    return *this;
  }
  // Sets the component named "x", "y" or "z"; any other name throws std::invalid_argument.
  void setP(std::string_view name, double value);

  Vector3& copy(const Vector3& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
  }
  // Another kind of vector gives x and y only; z keeps its value.
  Vector3& copy(const Vector2& v);
  Vector3& copy(const Vector4& v);
  Vector3 clone() const { return *this; }

  Vector3& add(const Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vector3& addVectors(const Vector3& a, const Vector3& b) {
    x = a.x + b.x;
    y = a.y + b.y;
    z = a.z + b.z;
    return *this;
  }
  Vector3& addScaledVector(const Vector3& v, double s) {
    x += v.x * s;
    y += v.y * s;
    z += v.z * s;
    return *this;
  }
  Vector3& sub(const Vector3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vector3& subVectors(const Vector3& a, const Vector3& b) {
    x = a.x - b.x;
    y = a.y - b.y;
    z = a.z - b.z;
    return *this;
  }
  Vector3& multiplyScalar(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Multiplies by the reciprocal, taken once.
  Vector3& divideScalar(double s) { return multiplyScalar(1 / s); }
  Vector3& negate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
  }
  // Per component, with NaN propagating and -0 ordered below +0.
  Vector3& min(const Vector3& v) {
    x = Math::min(x, v.x);
    y = Math::min(y, v.y);
    z = Math::min(z, v.z);
    return *this;
  }
  Vector3& max(const Vector3& v) {
    x = Math::max(x, v.x);
    y = Math::max(y, v.y);
    z = Math::max(z, v.z);
    return *this;
  }
  Vector3& cross(const Vector3& v) { return crossVectors(*this, v); }
  Vector3& crossVectors(const Vector3& a, const Vector3& b) {
    const double ax = a.x, ay = a.y, az = a.z;
    const double bx = b.x, by = b.y, bz = b.z;
    x = ay * bz - az * by;
    y = az * bx - ax * bz;
    z = ax * by - ay * bx;
    return *this;
  }
  // this - 2 (this . normal) normal; the normal is taken as unit length.
  Vector3& reflect(const Vector3& normal) {
    const double d = 2 * dot(normal);
    const double nx = normal.x * d, ny = normal.y * d, nz = normal.z * d;
    x -= nx;
    y -= ny;
    z -= nz;
    return *this;
  }
  // No zero-length guard: the zero vector becomes NaN.
  Vector3& normalize() { return divideScalar(length()); }

  double dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  double distanceTo(const Vector3& v) const {
    const double dx = x - v.x, dy = y - v.y, dz = z - v.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  // Matrix and quaternion transforms.
  Vector3& applyMatrix4(const Matrix4& m);
  Vector3& transformDirection(const Matrix4& m);
  Vector3& setFromMatrixPosition(const Matrix4& m);
  // Column 0..3 of m (3 is the translation); another index throws std::out_of_range.
  Vector3& setFromMatrixColumn(const Matrix4& m, size_t index);
  Vector3& setFromMatrixScale(const Matrix4& m);
  Vector3& applyMatrix3(const Matrix3& m);
  Vector3& applyNormalMatrix(const Matrix3& m);
  Vector3& applyQuaternion(const Quaternion& q);

  // x, y, z = components 0, 1, 2 of item `index` of the attribute, as doubles. An item without one of them
  // throws std::out_of_range; the components read before it keep their new values.
  // Defined in core/BaseBufferAttribute.cpp.
  Vector3& fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index);
  // From the camera's normalised device coordinates to world coordinates: through the inverse projection, then
  // the camera's world matrix.
  // Defined in cameras/Camera.cpp.
  Vector3& unproject(const Camera& camera);

  // Reads x, y, z from array[offset ..]; a list too short throws std::out_of_range after the components that
  // could be read were set.
  Vector3& fromArray(std::span<const double> array, size_t offset = 0);
  Vector3& fromArray(std::span<const float> array, size_t offset = 0);
  // A new list of offset + 3 entries, zeros before offset.
  std::vector<double> toArray(size_t offset = 0) const;
  // Writes x, y, z at offset; a growable list shorter than offset + 3 is first padded with 0.0.
  std::vector<double>& toArray(std::vector<double>& array, size_t offset = 0) const;
  // Fixed-length lists are never grown; too short throws std::out_of_range after writing what fits.
  std::span<double> toArray(std::span<double> array, size_t offset = 0) const;
  std::span<float> toArray(std::span<float> array, size_t offset = 0) const;
  std::vector<double> toJSON() const { return {x, y, z}; }
};

}  // namespace terravox::engine
