/*
 * Implements the column-major 4x4 float matrix: building transforms and projections, inverting,
 * and splitting a transform into position, rotation and scale. Elements are widened to double for
 * arithmetic and each result is rounded to float as it is stored, so values pass through float
 * after every call. compose and decompose undo each other up to that rounding, with a mirror
 * returned as a negative x scale; makeRotationFromQuaternion is compose with zero position and
 * unit scale.
 */
#include "terravox/engine/math/Matrix4.h"

#include <cmath>
#include <cstring>

#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/detail/ListRange.h"
#include "terravox/engine/math/detail/Matrix4Kernels.h"

namespace terravox::engine {

namespace {

// Widens the 16 stored floats to double once, so that all arithmetic runs in double.
struct Widened {
  double e[16];
  explicit Widened(const std::array<float, 16>& elements) {
    for (int i = 0; i < 16; ++i) e[i] = elements[i];
  }
};

// Each double is rounded to float separately, in index order.
void store(std::array<float, 16>& elements, const double (&values)[16]) {
  for (int i = 0; i < 16; ++i) elements[i] = static_cast<float>(values[i]);
}

// Column `column` = (a, b, c, d), each rounded to float, written with a single 16-byte store.
void storeColumn(std::array<float, 16>& elements, int column, double a, double b, double c, double d) {
  using Column = float __attribute__((vector_size(16)));
  // A compiler vector type of four floats; each value is rounded to float before packing.
  const Column values = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
  // Column c occupies elements 4c to 4c + 3.
  std::memcpy(elements.data() + 4 * column, &values, sizeof values);
}

// Goes through double, so float and double sources round to float the same way; each index is
// checked before it is read, so a short array throws with the earlier elements already replaced.
template <typename T>
void readSixteen(std::array<float, 16>& elements, std::span<const T> array, size_t offset) {
  for (size_t i = 0; i < 16; ++i) {
    detail::checkListIndex(offset + i, array.size());
    elements[i] = static_cast<float>(static_cast<double>(array[offset + i]));
  }
}

// Checked like readSixteen: a short span is partly written before the throw.
template <typename T>
std::span<T> writeSixteen(const std::array<float, 16>& elements, std::span<T> array, size_t offset) {
  for (size_t i = 0; i < 16; ++i) {
    detail::checkListIndex(offset + i, array.size());
    array[offset + i] = static_cast<T>(elements[i]);
  }
  return array;
}

// Position and scale that make compose produce a pure rotation.
const Vector3 zeroVector(0, 0, 0);
const Vector3 oneVector(1, 1, 1);

}  // namespace

Matrix4& Matrix4::set(double n11, double n12, double n13, double n14, double n21, double n22, double n23, double n24,
                      double n31, double n32, double n33, double n34, double n41, double n42, double n43, double n44) {
  // Arguments come row by row and are reordered to column-major, so n14, the x translation, lands
  // at index 12.
  const double values[16] = {n11, n21, n31, n41, n12, n22, n32, n42, n13, n23, n33, n43, n14, n24, n34, n44};
  store(elements, values);
  return *this;
}

Matrix4& Matrix4::identity() {
  return set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix4& Matrix4::fromArray(std::span<const double> array, size_t offset) {
  readSixteen(elements, array, offset);
  return *this;
}

Matrix4& Matrix4::fromArray(std::span<const float> array, size_t offset) {
  readSixteen(elements, array, offset);
  return *this;
}

std::span<double> Matrix4::toArray(std::span<double> array, size_t offset) const {
  return writeSixteen(elements, array, offset);
}

std::span<float> Matrix4::toArray(std::span<float> array, size_t offset) const {
  return writeSixteen(elements, array, offset);
}

std::vector<double> Matrix4::toJSON() const {
  return std::vector<double>(elements.begin(), elements.end());
}

Matrix4& Matrix4::multiplyScalar(double s) {
  for (float& element : elements) element = static_cast<float>(element * s);
  return *this;
}

double Matrix4::determinant() const {
  const Widened w(elements);
  const double* e = w.e;
  const double n11 = e[0], n12 = e[4], n13 = e[8], n14 = e[12];
  const double n21 = e[1], n22 = e[5], n23 = e[9], n24 = e[13];
  const double n31 = e[2], n32 = e[6], n33 = e[10], n34 = e[14];
  const double n41 = e[3], n42 = e[7], n43 = e[11], n44 = e[15];
  // Each term is (4, c) times its signed 3x3 minor over rows 1-3, written out as six triple products.
  return n41 * (-n12 * n23 * n34 + n12 * n24 * n33 + n13 * n22 * n34 - n13 * n24 * n32 - n14 * n22 * n33 +
                n14 * n23 * n32) +
         n42 * (n11 * n23 * n34 - n11 * n24 * n33 - n13 * n21 * n34 + n13 * n24 * n31 + n14 * n21 * n33 -
                n14 * n23 * n31) +
         n43 * (-n11 * n22 * n34 + n11 * n24 * n32 + n12 * n21 * n34 - n12 * n24 * n31 - n14 * n21 * n32 +
                n14 * n22 * n31) +
         n44 * (n11 * n22 * n33 - n11 * n23 * n32 - n12 * n21 * n33 + n12 * n23 * n31 + n13 * n21 * n32 -
                n13 * n22 * n31);
}

Matrix4& Matrix4::invert() {
  const Widened w(elements);
  const double* e = w.e;
  const double n11 = e[0], n12 = e[4], n13 = e[8], n14 = e[12];
  const double n21 = e[1], n22 = e[5], n23 = e[9], n24 = e[13];
  const double n31 = e[2], n32 = e[6], n33 = e[10], n34 = e[14];
  const double n41 = e[3], n42 = e[7], n43 = e[11], n44 = e[15];

  // 2x2 determinants of rows 1-2 (s) and rows 3-4 (c), by column pair; every 3x3 cofactor is built from them.
  const double s0 = n11 * n22 - n21 * n12, s1 = n11 * n23 - n21 * n13, s2 = n11 * n24 - n21 * n14;
  const double s3 = n12 * n23 - n22 * n13, s4 = n12 * n24 - n22 * n14, s5 = n13 * n24 - n23 * n14;
  const double c0 = n31 * n42 - n41 * n32, c1 = n31 * n43 - n41 * n33, c2 = n31 * n44 - n41 * n34;
  const double c3 = n32 * n43 - n42 * n33, c4 = n32 * n44 - n42 * n34, c5 = n33 * n44 - n43 * n34;

  // Cofactors of the first column, and the determinant expanded along it.
  const double t11 = n22 * c5 - n23 * c4 + n24 * c3;
  const double t21 = -(n12 * c5 - n13 * c4 + n14 * c3);
  const double t31 = n42 * s5 - n43 * s4 + n44 * s3;
  const double t41 = -(n32 * s5 - n33 * s4 + n34 * s3);
  const double det = n11 * t11 + n21 * t21 + n31 * t31 + n41 * t41;

  // Only an exactly zero determinant gives the zero matrix; a nearly singular one gives large
  // values rounded to float.
  if (det == 0) {
    elements.fill(0.0f);
    return *this;
  }
  const double d = 1 / det;
  // Written straight into the elements: the inputs are all in locals by now.
  float* out = elements.data();
  // Element (r, c) of the inverse is the cofactor of (c, r) over det: out[1], row 2 column 1, uses
  // the minor without row 1 and column 2.
  out[0] = static_cast<float>(t11 * d);
  out[1] = static_cast<float>(-(n21 * c5 - n23 * c2 + n24 * c1) * d);
  out[2] = static_cast<float>((n21 * c4 - n22 * c2 + n24 * c0) * d);
  out[3] = static_cast<float>(-(n21 * c3 - n22 * c1 + n23 * c0) * d);
  out[4] = static_cast<float>(t21 * d);
  out[5] = static_cast<float>((n11 * c5 - n13 * c2 + n14 * c1) * d);
  out[6] = static_cast<float>(-(n11 * c4 - n12 * c2 + n14 * c0) * d);
  out[7] = static_cast<float>((n11 * c3 - n12 * c1 + n13 * c0) * d);
  out[8] = static_cast<float>(t31 * d);
  out[9] = static_cast<float>(-(n41 * s5 - n43 * s2 + n44 * s1) * d);
  out[10] = static_cast<float>((n41 * s4 - n42 * s2 + n44 * s0) * d);
  out[11] = static_cast<float>(-(n41 * s3 - n42 * s1 + n43 * s0) * d);
  out[12] = static_cast<float>(t41 * d);
  out[13] = static_cast<float>((n31 * s5 - n33 * s2 + n34 * s1) * d);
  out[14] = static_cast<float>(-(n31 * s4 - n32 * s2 + n34 * s0) * d);
  out[15] = static_cast<float>((n31 * s3 - n32 * s1 + n33 * s0) * d);
  return *this;
}

// Multiplies all four rows of columns 0 to 2 by x, y and z, which equals this matrix times a scale
// matrix: the scale acts in local space before the existing transform, and the translation column
// is untouched.
Matrix4& Matrix4::scale(const Vector3& v) {
  const double factors[3] = {v.x, v.y, v.z};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 4; ++row) {
      float& element = elements[4 * column + row];
      element = static_cast<float>(element * factors[column]);
    }
  }
  return *this;
}

double Matrix4::getMaxScaleOnAxis() const {
  const Widened w(elements);
  const double* e = w.e;
  // Squared lengths of the first three columns; for makeScale(2, 3, 4) they are 4, 9 and 16 and
  // the result is 4.
  const double x = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  const double y = e[4] * e[4] + e[5] * e[5] + e[6] * e[6];
  const double z = e[8] * e[8] + e[9] * e[9] + e[10] * e[10];
  return std::sqrt(Math::max(Math::max(x, y), z));
}

Matrix4& Matrix4::makeTranslation(double x, double y, double z) {
  return set(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

Matrix4& Matrix4::makeScale(double x, double y, double z) {
  return set(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

Matrix4& Matrix4::extractRotation(const Matrix4& m) {
  Vector3 column;
  const double scaleX = 1 / column.setFromMatrixColumn(m, 0).length();
  const double scaleY = 1 / column.setFromMatrixColumn(m, 1).length();
  const double scaleZ = 1 / column.setFromMatrixColumn(m, 2).length();
  const double factors[3] = {scaleX, scaleY, scaleZ};
  for (int c = 0; c < 3; ++c) {
    // All three lengths are taken first and each element is read before its own index is written,
    // so m may be this matrix.
    for (int r = 0; r < 3; ++r) elements[4 * c + r] = static_cast<float>(m.elements[4 * c + r] * factors[c]);
    elements[4 * c + 3] = 0;
  }
  // Translation cleared and the corner set to 1; the fourth row of columns 0 to 2 was zeroed
  // above.
  elements[12] = 0;
  elements[13] = 0;
  elements[14] = 0;
  elements[15] = 1;
  return *this;
}

Matrix4& Matrix4::lookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
  Vector3 x, y, z;
  // z points from target to eye, the view's backward axis.
  z.subVectors(eye, target);
  if (z.x * z.x + z.y * z.y + z.z * z.z == 0) z.z = 1;  // eye and target coincide
  z.normalize();
  x.crossVectors(up, z);
  if (x.x * x.x + x.y * x.y + x.z * x.z == 0) {
    // up is parallel to the view axis: nudge the axis off it.
    if (std::fabs(up.z) == 1) {
      // With |up.z| == 1 the z axis itself is parallel, so its x is nudged; for any other parallel
      // up, its z is nudged.
      z.x += 0.0001;
    } else {
      z.z += 0.0001;
    }
    z.normalize();
    x.crossVectors(up, z);
  }
  x.normalize();
  // z and x are unit and perpendicular, so y comes out unit without normalising.
  y.crossVectors(z, x);
  // Only the upper-left 3x3 is written; the translation and the fourth row keep their values.
  const double axes[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) elements[4 * c + r] = static_cast<float>(axes[c][r]);
  }
  return *this;
}

Matrix4& Matrix4::makePerspective(double left, double right, double top, double bottom, double near, double far) {
  // Parameters come as left, right, top, bottom; with left = -right and top = -bottom, a and b are
  // 0.
  const double x = 2 * near / (right - left);
  const double y = 2 * near / (top - bottom);
  const double a = (right + left) / (right - left);
  const double b = (top + bottom) / (top - bottom);
  // c and d send view z = -near to clip (z = -near, w = near), depth -1, and z = -far to (far,
  // far), depth +1.
  const double c = -(far + near) / (far - near);
  const double d = -2 * far * near / (far - near);
  return set(x, 0, a, 0, 0, y, b, 0, 0, 0, c, d, 0, 0, -1, 0);
}

Matrix4& Matrix4::makeOrthographic(double left, double right, double top, double bottom, double near, double far) {
  // Maps left..right and bottom..top to -1..1; z = -near gives 2pn - (f + n)p = -1, and z = -far
  // gives +1.
  const double w = 1 / (right - left);
  const double h = 1 / (top - bottom);
  const double p = 1 / (far - near);
  const double x = (right + left) * w;
  const double y = (top + bottom) * h;
  const double z = (far + near) * p;
  return set(2 * w, 0, 0, -x, 0, 2 * h, 0, -y, 0, 0, -2 * p, -z, 0, 0, 0, 1);
}

Matrix4& Matrix4::makeRotationFromQuaternion(const Quaternion& q) {
  // compose writes all four columns, so nothing of the old matrix remains.
  return compose(zeroVector, q, oneVector);
}

Matrix4& Matrix4::compose(const Vector3& position, const Quaternion& quaternion, const Vector3& scale) {
  const double x = quaternion.x(), y = quaternion.y(), z = quaternion.z(), w = quaternion.w();
  // Doubled components: xx is 2x^2, so 1 - (yy + zz) is 1 - 2y^2 - 2z^2; the quaternion (0, 0, 0,
  // 1) leaves only the scale on the diagonal.
  const double x2 = x + x, y2 = y + y, z2 = z + z;
  const double xx = x * x2, xy = x * y2, xz = x * z2;
  const double yy = y * y2, yz = y * z2, zz = z * z2;
  const double wx = w * x2, wy = w * y2, wz = w * z2;
  const double sx = scale.x, sy = scale.y, sz = scale.z;
  // Each column goes out as one 16-byte store: the world-matrix update multiplies this matrix right after composing
  // it, and a wide load that overlaps several narrow pending stores stalls the processor.
  storeColumn(elements, 0, (1 - (yy + zz)) * sx, (xy + wz) * sx, (xz - wy) * sx, 0);
  storeColumn(elements, 1, (xy - wz) * sy, (1 - (xx + zz)) * sy, (yz + wx) * sy, 0);
  storeColumn(elements, 2, (xz + wy) * sz, (yz - wx) * sz, (1 - (xx + yy)) * sz, 0);
  // Columns 0 to 2 end in 0 and the corner is 1, so the result is affine.
  storeColumn(elements, 3, position.x, position.y, position.z, 1);
  return *this;
}

const Matrix4& Matrix4::decompose(Vector3& position, Quaternion& quaternion, Vector3& scale) const {
  Vector3 column;
  double sx = column.setFromMatrixColumn(*this, 0).length();
  const double sy = column.setFromMatrixColumn(*this, 1).length();
  const double sz = column.setFromMatrixColumn(*this, 2).length();
  // A negative determinant means a reflection, which is put into the x scale alone so that compose
  // rebuilds the same matrix up to rounding.
  if (determinant() < 0) sx = -sx;

  position.x = elements[12];
  position.y = elements[13];
  position.z = elements[14];

  // The rotation is read back from a float matrix, as the scaled columns are stored before they are measured.
  Matrix4 rotation(*this);
  // Dividing each column by its scale leaves a pure rotation for setFromRotationMatrix.
  const double factors[3] = {1 / sx, 1 / sy, 1 / sz};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      float& element = rotation.elements[4 * c + r];
      element = static_cast<float>(element * factors[c]);
    }
  }
  quaternion.setFromRotationMatrix(rotation);

  scale.x = sx;
  scale.y = sy;
  scale.z = sz;
  return *this;
}

}  // namespace terravox::engine
