/*
 * Checks Matrix4, a 4x4 float matrix in column-major order. The tests cover storage and list
 * conversion, products, determinant and inverse, projections, lookAt, and the scale and rotation
 * helpers. Random cases are compared with glm in double precision through toGlm. Singular, NaN and
 * degenerate inputs are pinned to exact elements. One test runs the portable and AVX2 product
 * kernels side by side and demands bit-identical floats, and it is skipped when the wide kernel is
 * absent.
 */
#include "terravox/engine/math/Matrix4.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/detail/Matrix4Kernels.h"

namespace terravox::engine {
namespace {

using terravox_test::expectMatrixNear;
using terravox_test::toGlm;

// A quiet NaN, stored into single elements to see how it spreads.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The sixteen identity elements, the state of a default Matrix4.
std::array<float, 16> identityElements() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TEST(Matrix4Test, StorageIsColumnMajorFloat) {
  Matrix4 m;
  EXPECT_EQ(m.elements, identityElements());
  EXPECT_EQ(m.data(), m.elements.data());
  m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // set takes its arguments row by row, so the stored array reads down the columns, starting with
  // 1, 5, 9, 13.
  EXPECT_EQ(m.elements, (std::array<float, 16>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
  // Eighteen slots filled with -1 show exactly which slots toArray writes at offset 2.
  std::vector<double> list(18, -1);
  m.toArray(list, 2);
  EXPECT_EQ(list[1], -1);
  EXPECT_EQ(list[2], 1);
  EXPECT_EQ(list[3], 5);
  // Reading back from the same offset restores the matrix unchanged.
  EXPECT_EQ(Matrix4().fromArray(list, 2).elements, m.elements);
  EXPECT_EQ(m.toJSON(), std::vector<double>(m.elements.begin(), m.elements.end()));

  m.set(0.1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // 0.1 is stored as the nearest float. toJSON then widens that float to double rather than giving
  // back the 0.1 that was passed in.
  EXPECT_EQ(static_cast<double>(m.elements[0]), 0.10000000149011612);
  EXPECT_EQ(m.toJSON()[0], 0.10000000149011612);
  // Beyond the float range a stored value becomes an infinity.
  m.set(1e300, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_TRUE(std::isinf(m.elements[0]));
  // identity resets the matrix in place and returns it, so the infinity is gone.
  EXPECT_EQ(m.identity().elements, identityElements());
}

TEST(Matrix4Test, ListsTooShortFailAfterWhatFits) {
  const std::vector<double> fifteen(15, 2);
  Matrix4 m;
  // Fifteen values fill elements 0 to 14 before out_of_range is thrown, so element 15 keeps the
  // identity's 1.
  EXPECT_THROW(m.fromArray(fifteen), std::out_of_range);
  EXPECT_EQ(m.elements[14], 2);
  EXPECT_EQ(m.elements[15], 1);
  std::array<float, 20> target{};
  // At offset 5, only fifteen of the sixteen elements fit in the 20-slot target. The identity's
  // first element lands in slot 5, and slot 19 receives element 14.
  EXPECT_THROW(Matrix4().toArray(std::span<float>(target), 5), std::out_of_range);
  EXPECT_EQ(target[5], 1);
  EXPECT_EQ(target[19], 0);  // element 14 of the identity
}

TEST(Matrix4Test, ProductsMatchGlm) {
  terravox_test::RandomSource random(1);
  for (int i = 0; i < 200; ++i) {
    // Each product form is checked against glm in the matching order. multiply is this times b,
    // and premultiply is b times this.
    const Matrix4 a = random.wellConditionedMatrix();
    const Matrix4 b = random.wellConditionedMatrix();
    // Products of floats summed in double and rounded once: within a float step of the exact product.
    expectMatrixNear(Matrix4().multiplyMatrices(a, b), toGlm(a) * toGlm(b), 1e-7);
    expectMatrixNear(Matrix4(a).multiply(b), toGlm(a) * toGlm(b), 1e-7);
    expectMatrixNear(Matrix4(a).premultiply(b), toGlm(b) * toGlm(a), 1e-7);
    // Squaring a matrix in place, and writing a product into one of its operands, both need every
    // input read before any element is overwritten.
    Matrix4 square(a);
    square.multiply(square);
    expectMatrixNear(square, toGlm(a) * toGlm(a), 1e-7);
    Matrix4 left(a);
    left.multiplyMatrices(b, left);
    expectMatrixNear(left, toGlm(b) * toGlm(a), 1e-7);
  }
}

// The product has a vectorised kernel for processors with AVX2; it must give the very same floats as the portable
// one, or results would depend on the machine.
TEST(Matrix4Test, MultiplyKernelsGiveIdenticalResults) {
  // wideMultiplyKernel returns a null pointer when no AVX2 kernel is available.
  const detail::MultiplyKernel wide = detail::wideMultiplyKernel();
  if (wide == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
  const float specials[] = {0.0f,
                            -0.0f,
                            1e-40f,
                            -3e38f,
                            3e38f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  terravox_test::RandomSource random(15);
  for (int i = 0; i < 2000; ++i) {
    std::array<float, 16> a, b;
    for (int k = 0; k < 16; ++k) {
      // Magnitudes range over about 2^-30 to 2^30, so rounding is tested across many exponents.
      a[k] = static_cast<float>(random.uniform(-1, 1) * std::pow(2.0, random.uniform(-30, 30)));
      b[k] = static_cast<float>(random.uniform(-1, 1) * std::pow(2.0, random.uniform(-30, 30)));
    }
    // Every third case scales a's column 0 by 1e20, sets column 2 to its negation, and copies b's
    // row 0 into row 2. Those two terms of every product element then cancel exactly.
    if (i % 3 == 0) {
      // Large terms that cancel: the sum then depends on the order of the additions.
      for (int r = 0; r < 4; ++r) a[8 + r] = -(a[r] *= 1e20f);
      for (int c = 0; c < 4; ++c) b[4 * c + 2] = b[4 * c];
    }
    // Zeros of both signs, a denormal, values near float overflow, infinity and NaN are planted at
    // rotating positions in a and b.
    if (i % 4 == 0) a[i % 16] = specials[i % 7];
    if (i % 8 == 0) b[(i / 8) % 16] = specials[(i / 8) % 7];
    std::array<float, 16> portable, vectorised;
    detail::multiplyPortable(a.data(), b.data(), portable.data());
    wide(a.data(), b.data(), vectorised.data());
    for (int k = 0; k < 16; ++k) {
      // Two NaNs count as equal whatever their bits. Every other result must match bit for bit.
      if (std::isnan(portable[k]) && std::isnan(vectorised[k])) continue;
      ASSERT_EQ(std::bit_cast<uint32_t>(portable[k]), std::bit_cast<uint32_t>(vectorised[k]))
          << "case " << i << " element " << k << ": " << portable[k] << " vs " << vectorised[k];
    }
  }
  // In place, as multiply(this) does.
  std::array<float, 16> m{};
  for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(k + 1);
  std::array<float, 16> expected;
  detail::multiplyPortable(m.data(), m.data(), expected.data());
  // The wide kernel, called with all three pointers the same, must match the portable product
  // written to separate storage.
  wide(m.data(), m.data(), m.data());
  EXPECT_EQ(m, expected);
}

TEST(Matrix4Test, DeterminantAndInverseMatchGlm) {
  terravox_test::RandomSource random(2);
  for (int i = 0; i < 1000; ++i) {
    const Matrix4 m = random.wellConditionedMatrix();
    const glm::dmat4 g = toGlm(m);
    // The tolerance is relative: one part in 10^12 of glm's determinant.
    EXPECT_NEAR(m.determinant(), glm::determinant(g), 1e-12 * std::fabs(glm::determinant(g)));
    Matrix4 inverse(m);
    inverse.invert();
    expectMatrixNear(inverse, glm::inverse(g), 1e-6);
    const glm::dmat4 product = g * toGlm(inverse);
    // Multiplying back by the original must give the identity within 1e-6.
    expectMatrixNear<4>(identityElements().data(), product, 1e-6);
  }
}

TEST(Matrix4Test, SingularAndSpecialInverses) {
  // The identity is its own inverse and has determinant 1.
  EXPECT_EQ(Matrix4().invert().elements, identityElements());
  EXPECT_EQ(Matrix4().determinant(), 1);

  Matrix4 singular;
  // A zero z scale makes the matrix singular, and invert gives all zeros, as it does in Matrix3.
  singular.makeScale(1, 1, 0);
  singular.invert();
  EXPECT_EQ(singular.elements, (std::array<float, 16>{}));
  EXPECT_EQ(singular.determinant(), 0);

  Matrix4 rankTwo;
  // The second row is twice the first, so the matrix is not invertible and the result is zeros
  // too.
  rankTwo.set(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 1, 2, 0);
  EXPECT_EQ(rankTwo.invert().elements, (std::array<float, 16>{}));

  Matrix4 translation;
  // Inverting a pure translation negates it.
  translation.makeTranslation(1, 2, 3).invert();
  EXPECT_EQ(translation.elements[12], -1);
  EXPECT_EQ(translation.elements[13], -2);
  EXPECT_EQ(translation.elements[14], -3);

  // A NaN determinant is not caught: the inverse is NaN.
  Matrix4 withNaN;
  // Element 5 is the y scale of the identity.
  withNaN.elements[5] = static_cast<float>(nan);
  withNaN.invert();
  EXPECT_TRUE(std::isnan(withNaN.elements[0]));
}

TEST(Matrix4Test, ProjectionsMatchGlm) {
  const struct {
    double left, right, top, bottom, near, far;
  } cases[] = {
      {-1, 1, 1, -1, 0.1, 2000},
      {-0.0414, 0.0414, 0.0233, -0.0233, 0.1, 2000},
      {-2, 3, 4, -1, 1, 10},
      {-960, 960, 540, -540, -1, 1},
  };
  for (const auto& c : cases) {
    Matrix4 perspective;
    perspective.makePerspective(c.left, c.right, c.top, c.bottom, c.near, c.far);
    // glm's frustum and ortho take bottom before top, the reverse of Matrix4's order. RH_NO is the
    // right-handed form with depth mapped to -1..1.
    expectMatrixNear(perspective, glm::frustumRH_NO(c.left, c.right, c.bottom, c.top, c.near, c.far), 1e-7);
    Matrix4 orthographic;
    orthographic.makeOrthographic(c.left, c.right, c.top, c.bottom, c.near, c.far);
    expectMatrixNear(orthographic, glm::orthoRH_NO(c.left, c.right, c.bottom, c.top, c.near, c.far), 1e-7);
  }
  Matrix4 m;
  // With near 0.1 and a half-width of 1, 2*near/(right-left) and 2*near/(top-bottom) are both 0.1.
  // Element 11 is -1 and element 15 is 0, so the output w is -z.
  m.makePerspective(-1, 1, 1, -1, 0.1, 2000);
  EXPECT_EQ(m.elements[0], 0.1f);
  EXPECT_EQ(m.elements[5], 0.1f);
  EXPECT_EQ(m.elements[8], 0);
  EXPECT_EQ(m.elements[9], 0);
  EXPECT_EQ(m.elements[11], -1);
  EXPECT_EQ(m.elements[15], 0);
  // Coincident planes are not checked.
  m.makePerspective(1, 1, 1, -1, 0.1, 10);
  // right equals left, so 2*near/(right-left) divides by zero and element 0 is infinite.
  EXPECT_TRUE(std::isinf(m.elements[0]));
}

TEST(Matrix4Test, LookAtMatchesGlmAndHandlesDegenerateAxes) {
  terravox_test::RandomSource random(5);
  for (int i = 0; i < 100; ++i) {
    const Vector3 eye = random.vector(-10, 10), target = random.vector(-10, 10), up = random.vector(-1, 1);
    Matrix4 m;
    // A translation is set first to show that lookAt writes only the rotation part.
    m.makeTranslation(4, 5, 6);
    m.lookAt(eye, target, up);
    // glm builds the view matrix, whose rotation is the transpose of the camera's.
    const glm::dmat3 view(glm::lookAtRH(toGlm(eye), toGlm(target), toGlm(up)));
    // Only the upper 3x3 is compared, taken out with setFromMatrix4.
    expectMatrixNear(Matrix3().setFromMatrix4(m), glm::transpose(view), 1e-6);
    EXPECT_EQ(m.elements[12], 4);  // the translation survives
    EXPECT_EQ(m.elements[14], 6);
  }

  const Vector3 e(3, 4, 5);
  Matrix4 same;
  // With eye and target the same point, lookAt gives the identity.
  same.lookAt(e, e, Vector3(0, 1, 0));
  EXPECT_EQ(same.elements, identityElements());

  // Looking along the up vector: the view axis is nudged, the basis stays orthonormal.
  for (const auto& [eye, up] : {std::pair{Vector3(0, 5, 0), Vector3(0, 1, 0)}, {Vector3(0, 0, 5), Vector3(0, 0, 1)}}) {
    Matrix4 m;
    m.lookAt(eye, Vector3(), up);
    const glm::dmat3 basis(toGlm(m));
    // B^T B equals the identity only when the columns of B are orthonormal.
    const glm::dmat3 gram = glm::transpose(basis) * basis;
    terravox_test::expectMatrixNear<3>(Matrix3().elements.data(), gram, 1e-6);
    EXPECT_FALSE(std::isnan(m.elements[0]));
  }
  Matrix4 alongZ;
  alongZ.lookAt(Vector3(0, 0, 5), Vector3(), Vector3(0, 0, 1));
  EXPECT_GT(alongZ.elements[8], 0);  // z.x was nudged
  Matrix4 alongY;
  alongY.lookAt(Vector3(0, 5, 0), Vector3(), Vector3(0, 1, 0));
  EXPECT_GT(alongY.elements[10], 0);  // z.z was nudged
}

TEST(Matrix4Test, ScaleExtractRotationAndMaxScale) {
  terravox_test::RandomSource random(6);
  for (int i = 0; i < 50; ++i) {
    const Matrix4 m = random.wellConditionedMatrix();
    const Vector3 s = random.vector(-3, 3);
    // scale multiplies on the right, as glm::scale does, so each column is scaled by its own
    // component.
    expectMatrixNear(Matrix4(m).scale(s), glm::scale(toGlm(m), toGlm(s)), 1e-7);

    const Quaternion q = random.unitQuaternion();
    Matrix4 composed, rotation, expected;
    composed.compose(random.vector(-5, 5), q, Vector3(2, 0.5, 3));
    // With scale (2, 0.5, 3) composed in, the extracted rotation must equal the rotation matrix of
    // q alone.
    rotation.extractRotation(composed);
    expected.makeRotationFromQuaternion(q);
    expectMatrixNear(rotation, toGlm(expected), 1e-6);
    Matrix4 self(composed);
    // Extracting into the source matrix itself must match extracting into a separate one.
    self.extractRotation(self);
    EXPECT_EQ(self.elements, rotation.elements);
  }
  Matrix4 mirrored;
  mirrored.makeScale(-2, 3, 4);
  // A negative x scale stays in the extracted rotation. Dividing the column -2 by its length 2
  // gives -1.
  EXPECT_EQ(Matrix4().extractRotation(mirrored).elements[0], -1);
  Matrix4 flat;
  flat.makeScale(1, 1, 0);
  // A zero-length column is divided by its zero length, so its elements are NaN.
  EXPECT_TRUE(std::isnan(Matrix4().extractRotation(flat).elements[10]));

  Matrix4 m;
  // The largest axis scale is reported without sign, so -3 counts as 3.
  EXPECT_EQ(m.makeScale(2, -3, 1).getMaxScaleOnAxis(), 3);
  m.elements[9] = static_cast<float>(nan);
  // A NaN in the matrix makes the result NaN instead of being skipped.
  EXPECT_TRUE(std::isnan(m.getMaxScaleOnAxis()));
  // multiplyScalar scales all sixteen elements, element 15 included.
  m.makeScale(2, 4, 8).multiplyScalar(0.5);
  EXPECT_EQ(m.elements, (std::array<float, 16>{1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5}));
}

}  // namespace
}  // namespace terravox::engine
