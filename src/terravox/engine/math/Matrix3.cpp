/*
 * Fills, transforms and inverts a column-major 3x3 float matrix, computing in double and rounding
 * each stored value to float. getNormalMatrix chains setFromMatrix4, invert and transpose on the
 * receiver itself.
 */
#include "terravox/engine/math/Matrix3.h"

#include <cmath>
#include <utility>

#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

Matrix3& Matrix3::set(double n11, double n12, double n13, double n21, double n22, double n23, double n31, double n32,
                      double n33) {
  const double values[9] = {n11, n21, n31, n12, n22, n32, n13, n23, n33};
  for (int i = 0; i < 9; ++i) elements[i] = static_cast<float>(values[i]);
  return *this;
}

Matrix3& Matrix3::fromArray(std::span<const float> array, size_t offset) {
  for (size_t i = 0; i < 9; ++i) {
    detail::checkListIndex(offset + i, array.size());
    elements[i] = array[offset + i];
  }
  return *this;
}

std::vector<double> Matrix3::toJSON() const {
  return std::vector<double>(elements.begin(), elements.end());
}

Matrix3& Matrix3::multiplyScalar(double s) {
  for (float& element : elements) element = static_cast<float>(element * s);
  return *this;
}

Matrix3& Matrix3::scale(double sx, double sy) {
  // Indices 0, 3, 6 are row 0 and 1, 4, 7 row 1; row 2 stays, so the homogeneous row 0 0 1 is
  // unchanged.
  for (int i : {0, 3, 6}) elements[i] = static_cast<float>(elements[i] * sx);
  for (int i : {1, 4, 7}) elements[i] = static_cast<float>(elements[i] * sy);
  return *this;
}

Matrix3& Matrix3::transpose() {
  std::swap(elements[1], elements[3]);
  std::swap(elements[2], elements[6]);
  std::swap(elements[5], elements[7]);
  return *this;
}

Matrix3& Matrix3::invert() {
  const double n11 = elements[0], n21 = elements[1], n31 = elements[2];
  const double n12 = elements[3], n22 = elements[4], n32 = elements[5];
  const double n13 = elements[6], n23 = elements[7], n33 = elements[8];
  // Cofactors of the first column; det expands along it, and they become the inverse's first
  // column.
  const double t11 = n33 * n22 - n32 * n23;
  const double t12 = n32 * n13 - n33 * n12;
  const double t13 = n23 * n12 - n22 * n13;
  const double det = n11 * t11 + n21 * t12 + n31 * t13;
  // Only an exactly zero determinant is caught; a nearly singular matrix inverts to very large
  // values.
  if (det == 0) {
    elements.fill(0.0f);
    return *this;
  }
  const double d = 1 / det;
  const double result[9] = {
      t11 * d, (n31 * n23 - n33 * n21) * d, (n32 * n21 - n31 * n22) * d,
      t12 * d, (n33 * n11 - n31 * n13) * d, (n31 * n12 - n32 * n11) * d,
      t13 * d, (n21 * n13 - n23 * n11) * d, (n22 * n11 - n21 * n12) * d,
  };
  for (int i = 0; i < 9; ++i) elements[i] = static_cast<float>(result[i]);
  return *this;
}

Matrix3& Matrix3::setFromMatrix4(const Matrix4& m) {
  const auto& e = m.elements;
  return set(e[0], e[4], e[8], e[1], e[5], e[9], e[2], e[6], e[10]);
}

Matrix3& Matrix3::getNormalMatrix(const Matrix4& m) {
  return setFromMatrix4(m).invert().transpose();
}

Matrix3& Matrix3::setUvTransform(double tx, double ty, double sx, double sy, double rotation, double cx, double cy) {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  // With rotation 0, repeat 1 and centre (0.5, 0.5) the third column reduces to (tx, ty, 1): -1 *
  // 0.5 + 0.5 + tx = tx.
  return set(sx * c, sx * s, -sx * (c * cx + s * cy) + cx + tx,    //
             -sy * s, sy * c, -sy * (-s * cx + c * cy) + cy + ty,  //
             0, 0, 1);
}

}  // namespace terravox::engine
