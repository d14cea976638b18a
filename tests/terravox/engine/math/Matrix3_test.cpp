/*
 * Checks Matrix3, a 3x3 float matrix stored in column-major order. The results are compared with
 * hand-worked element arrays and with glm in double precision. Random matrices come from
 * RandomSource objects, each built with its own fixed number. The tests also cover the derived
 * forms: normal matrices taken from a Matrix4, UV transforms, and singular inputs.
 */
#include "terravox/engine/math/Matrix3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectMatrixNear;
using terravox_test::toGlm;

// The nine identity elements, which a new Matrix3 holds.
std::array<float, 9> identityElements() {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

TEST(Matrix3Test, StorageAndLists) {
  Matrix3 m;
  EXPECT_EQ(m.elements, identityElements());
  m.set(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // set takes its arguments row by row and stores them column by column, so element 1 holds the
  // second-row value 4.
  EXPECT_EQ(m.elements, (std::array<float, 9>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  EXPECT_EQ(m.toJSON(), (std::vector<double>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  Matrix3 twice(m);
  EXPECT_EQ(twice.transpose().transpose().elements, m.elements);
  EXPECT_EQ(Matrix3(m).transpose().elements, (std::array<float, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  std::array<float, 18> source{};
  for (int i = 0; i < 18; ++i) source[i] = static_cast<float>(i);
  // fromArray reads nine values from the given offset, here source[9] through source[17].
  EXPECT_EQ(Matrix3().fromArray(source, 9).elements, (std::array<float, 9>{9, 10, 11, 12, 13, 14, 15, 16, 17}));
  Matrix3 partial;
  // Offset 10 runs one past the end of the 18-element source. The eight values that fit are
  // written before out_of_range is thrown, so element 7 holds 17 and element 8 keeps the
  // identity's 1.
  EXPECT_THROW(partial.fromArray(source, 10), std::out_of_range);
  EXPECT_EQ(partial.elements[7], 17);
  EXPECT_EQ(partial.elements[8], 1);

  // toJson hands out the live array.
  Matrix3 live;
  const auto json = live.toJson();
  live.multiplyScalar(3);
  // The 3 written by multiplyScalar after the toJson call shows through, and the data pointer is
  // the matrix's own.
  EXPECT_EQ(json.at("elements")[0], 3);
  EXPECT_EQ(json.at("elements").data(), live.elements.data());
}

TEST(Matrix3Test, InverseMatchesGlmAndSingularGivesZeros) {
  EXPECT_EQ(Matrix3().invert().elements, identityElements());
  // A singular matrix inverts to all zeros rather than to infinities or NaN. The rows 1 2 3, 4 5
  // 6, 7 8 9 have determinant zero.
  EXPECT_EQ(Matrix3().set(1, 2, 3, 4, 5, 6, 7, 8, 9).invert().elements, (std::array<float, 9>{}));
  terravox_test::RandomSource random(7);
  for (int i = 0; i < 200; ++i) {
    Matrix3 m;
    // Each random case takes the upper-left 3x3 of a 4x4 matrix.
    m.setFromMatrix4(random.wellConditionedMatrix());
    const glm::dmat3 g = toGlm(m);
    expectMatrixNear(Matrix3(m).invert(), glm::inverse(g), 1e-6);
  }
}

TEST(Matrix3Test, NormalMatricesMatchGlm) {
  terravox_test::RandomSource random(8);
  for (int i = 0; i < 200; ++i) {
    Matrix4 m;
    m.compose(random.vector(-10, 10), random.unitQuaternion(), random.vector(0.2, 4));
    // The normal matrix is the inverse transpose of the upper-left 3x3. So translation drops out,
    // a uniform scale of 2 becomes 0.5, and a flattening scale makes it singular, giving zeros as
    // invert does.
    const glm::dmat3 expected = glm::inverseTranspose(glm::dmat3(toGlm(m)));
    expectMatrixNear(Matrix3().getNormalMatrix(m), expected, 1e-6);
  }
  Matrix4 scaled;
  scaled.makeScale(2, 2, 2);
  EXPECT_EQ(Matrix3().getNormalMatrix(scaled).elements, (std::array<float, 9>{0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}));
  Matrix4 translated;
  translated.makeTranslation(4, 5, 6);
  EXPECT_EQ(Matrix3().getNormalMatrix(translated).elements, identityElements());
  Matrix4 flat;
  flat.makeScale(1, 0, 1);
  EXPECT_EQ(Matrix3().getNormalMatrix(flat).elements, (std::array<float, 9>{}));
}

TEST(Matrix3Test, UvTransform) {
  // With no offset, unit repeat and no rotation, the UV transform is the identity.
  EXPECT_EQ(Matrix3().setUvTransform(0, 0, 1, 1, 0, 0, 0).elements, identityElements());
  const Matrix3 shifted = Matrix3().setUvTransform(0.5, 0.25, 2, 3, 0, 0, 0);
  EXPECT_EQ(shifted.elements[0], 2);
  EXPECT_EQ(shifted.elements[4], 3);
  EXPECT_EQ(shifted.elements[6], 0.5);
  EXPECT_EQ(shifted.elements[7], 0.25);
  // A quarter turn about the centre (0.5, 0.5) carries the point (1, 0.5) to (0.5, 0).
  const Matrix3 turned = Matrix3().setUvTransform(0, 0, 1, 1, M_PI / 2, 0.5, 0.5);
  const Vector3 uv = Vector3(1, 0.5, 1).applyMatrix3(turned);
  terravox_test::expectVectorNear(uv, 0.5, 0, 1, 1e-7);
  // scale(2, 10) multiplies the first row by 2 and the second row by 10 and leaves the third row
  // alone. So stored elements 0, 3 and 6 double, and elements 1, 4 and 7 grow tenfold.
  const Matrix3 scaled = Matrix3().set(1, 2, 3, 4, 5, 6, 7, 8, 9).scale(2, 10);
  EXPECT_EQ(scaled.elements, (std::array<float, 9>{2, 40, 7, 4, 50, 8, 6, 60, 9}));
}

}  // namespace
}  // namespace terravox::engine
