#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terravox::engine {

class Matrix4;

// The engine's 3x3 matrix: normal matrices (the inverse transpose of a transform's rotation-and-scale part) for
// normals and plane normals, and the 2D homogeneous transform of texture coordinates (setUvTransform). Like
// Matrix4 it keeps its 9 elements inline as column-major 32-bit floats (element in row r, column c at index
// r + 3c, counting from 0), rounds every stored value to float and computes in double. A singular matrix inverts
// to the zero matrix.
class Matrix3 {
 public:
  static constexpr std::string_view type = "Matrix3";

  std::array<float, 9> elements{1, 0, 0, 0, 1, 0, 0, 0, 1};

  // The identity.
  constexpr Matrix3() = default;

  float* data() { return elements.data(); }
  const float* data() const { return elements.data(); }

  // The arguments are row by row: the second lands at index 3, the fourth at index 1.
  Matrix3& set(double n11, double n12, double n13, double n21, double n22, double n23, double n31, double n32,
               double n33);
  Matrix3 clone() const { return *this; }
  Matrix3& copy(const Matrix3& m) {
    elements = m.elements;
    return *this;
  }
  // Element i = array[offset + i], copied as floats; too short throws std::out_of_range after the elements
  // before were copied.
  Matrix3& fromArray(std::span<const float> array, size_t offset = 0);
  // The 9 elements in storage (column-major) order.
  std::vector<double> toJSON() const;
  // {"elements": the live element array}: later changes to the matrix show through it.
  std::map<std::string, std::span<float>> toJson() { return {{"elements", std::span<float>(elements)}}; }

  Matrix3& multiplyScalar(double s);
  // A 2D scale applied after the transform: the first row times sx, the second row times sy.
  Matrix3& scale(double sx, double sy);
  Matrix3& transpose();
  // Adjugate method; an exactly-zero determinant gives all zeros.
  Matrix3& invert();
  // The upper-left 3x3 of m.
  Matrix3& setFromMatrix4(const Matrix4& m);
  // The inverse transpose of the upper-left 3x3 of m (zero when that is singular).
  Matrix3& getNormalMatrix(const Matrix4& m);
  // Texture-coordinate transform: move the centre to the origin, rotate by -rotation, scale by the repeat, move
  // back and add the offset.
  Matrix3& setUvTransform(double tx, double ty, double sx, double sy, double rotation, double cx, double cy);
};

}  // namespace terravox::engine
