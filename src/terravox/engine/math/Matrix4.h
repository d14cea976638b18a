#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "terravox/engine/math/detail/Matrix4Kernels.h"

namespace terravox::engine {

class Quaternion;
class Vector3;

// The engine's 4x4 transform: local and world matrices of scene nodes, view and projection matrices of cameras,
// shadow and bone matrices. The 16 elements are 32-bit floats held inline in column-major order (element in row r,
// column c at index r + 4c, counting from 0) and handed to GL as they are through data(). Every value written is
// rounded to float and every value read is widened to double; all arithmetic in between is done in double.
// Operations change the receiver and return it; products, invert and compose read all inputs first, so an argument
// may be the receiver. A singular matrix inverts to the zero matrix, nothing is reported.
class Matrix4 {
 public:
  static constexpr std::string_view type = "Matrix4";

  std::array<float, 16> elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // The identity.
  constexpr Matrix4() = default;

  float* data() { return elements.data(); }
  const float* data() const { return elements.data(); }

  // The arguments are row by row: the second lands at index 4, the fifth at index 1.
  Matrix4& set(double n11, double n12, double n13, double n14, double n21, double n22, double n23, double n24,
               double n31, double n32, double n33, double n34, double n41, double n42, double n43, double n44);
  Matrix4& identity();
  Matrix4 clone() const { return *this; }
  Matrix4& copy(const Matrix4& m) {
    elements = m.elements;
    return *this;
  }
  // Element i = array[offset + i]; too short throws std::out_of_range after the elements before were read.
  Matrix4& fromArray(std::span<const double> array, size_t offset = 0);
  Matrix4& fromArray(std::span<const float> array, size_t offset = 0);
  // array[offset + i] = element i; too short throws std::out_of_range after the elements before were written.
  std::span<double> toArray(std::span<double> array, size_t offset = 0) const;
  std::span<float> toArray(std::span<float> array, size_t offset = 0) const;
  // The 16 elements in storage (column-major) order.
  std::vector<double> toJSON() const;

  Matrix4& multiply(const Matrix4& m) { return multiplyMatrices(*this, m); }
  Matrix4& premultiply(const Matrix4& m) { return multiplyMatrices(m, *this); }
  Matrix4& multiplyMatrices(const Matrix4& a, const Matrix4& b) {
    detail::multiplyKernel()(a.elements.data(), b.elements.data(), elements.data());
    return *this;
  }
  Matrix4& multiplyScalar(double s);
  // Laplace expansion along the fourth row.
  double determinant() const;
  // Adjugate over the determinant expanded along the first column; an exactly-zero determinant gives all zeros.
  Matrix4& invert();
  // this x diag(v.x, v.y, v.z, 1).
  Matrix4& scale(const Vector3& v);
  // The largest length of the first three columns (NaN when any is NaN).
  double getMaxScaleOnAxis() const;
  Matrix4& makeTranslation(double x, double y, double z);
  Matrix4& makeScale(double x, double y, double z);
  // The rotation part of m with unit columns and no translation; a negative scale is kept.
  Matrix4& extractRotation(const Matrix4& m);
  // Sets the first three columns to an orthonormal basis whose third axis points from target to eye; the
  // translation and the bottom row keep their values.
  Matrix4& lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
  // The OpenGL frustum and orthographic matrices; note top before bottom. Coincident planes give infinities/NaN.
  Matrix4& makePerspective(double left, double right, double top, double bottom, double near, double far);
  Matrix4& makeOrthographic(double left, double right, double top, double bottom, double near, double far);

  // Rotation of q, no translation, unit scale.
  Matrix4& makeRotationFromQuaternion(const Quaternion& q);
  // Translation, rotation (q taken as unit length) and scale in one matrix.
  Matrix4& compose(const Vector3& position, const Quaternion& quaternion, const Vector3& scale);
  // Splits this matrix into the three outputs; only the x scale takes the sign of a negative determinant. The
  // quaternion's change callback runs once. The matrix itself is unchanged.
  const Matrix4& decompose(Vector3& position, Quaternion& quaternion, Vector3& scale) const;
};

}  // namespace terravox::engine
