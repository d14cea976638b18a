/*
 * Checks Quaternion: its defaults, conversion from matrices and axis-angle, products and slerp on
 * flat lists, offset checks on those lists, and the round trip through Matrix4 compose and
 * decompose. A callback registered with onChange increments a counter through countCall, which
 * shows which operations report a change and how often. Random rotations are compared with glm.
 * expectSameRotation accepts q or -q, since both give the same rotation. Tolerances are zero where
 * the code paths should give the same doubles.
 */
#include "terravox/engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectMatrixNear;
using terravox_test::toGlm;

// The change callback. context points at an int counter, which each call increments.
void countCall(void* context) {
  ++*static_cast<int*>(context);
}

// Compares each of the four components within the same tolerance.
void expectQuaternionNear(const Quaternion& q, double x, double y, double z, double w, double tolerance) {
  EXPECT_NEAR(q.x(), x, tolerance);
  EXPECT_NEAR(q.y(), y, tolerance);
  EXPECT_NEAR(q.z(), z, tolerance);
  EXPECT_NEAR(q.w(), w, tolerance);
}

// The same rotation: q or -q.
void expectSameRotation(const Quaternion& q, const Quaternion& expected, double tolerance) {
  // When the dot product is negative, the expected value is negated before comparing, which
  // removes the q versus -q ambiguity.
  const double sign =
      q.x() * expected.x() + q.y() * expected.y() + q.z() * expected.z() + q.w() * expected.w() < 0 ? -1 : 1;
  expectQuaternionNear(q, sign * expected.x(), sign * expected.y(), sign * expected.z(), sign * expected.w(),
                       tolerance);
}

TEST(QuaternionTest, DefaultsAndQueries) {
  const Quaternion q;
  expectQuaternionNear(q, 0, 0, 0, 1, 0);
  EXPECT_EQ(q.length(), 1);
  EXPECT_EQ(q.toJSON(), (std::vector<double>{0, 0, 0, 1}));
  expectQuaternionNear(Quaternion(1, 2, 3, 4).conjugate(), -1, -2, -3, 4, 0);
  const Quaternion halfTurn = Quaternion().setFromAxisAngle(Vector3(0, 1, 0), M_PI);
  EXPECT_EQ(halfTurn.y(), 1);
  // cos(pi/2) in double is a tiny nonzero value, and w keeps exactly that value rather than being
  // rounded to zero.
  EXPECT_EQ(halfTurn.w(), std::cos(M_PI / 2));
  EXPECT_NE(halfTurn.w(), 0);
}

TEST(QuaternionTest, ChangeCallbackRunsOncePerChange) {
  const std::vector<double> list{0.1, 0.2, 0.3, 0.4};
  // Each row runs one operation on a quaternion that holds a callback, and gives how often the
  // callback should fire. Each setter fires once, each whole-value operation fires once, and
  // copies and reads never fire.
  const struct {
    const char* name;
    std::function<void(Quaternion&)> operation;
    int calls;
  } cases[] = {
      {"setX then setY", [](Quaternion& q) { q.setX(1), q.setY(2); }, 2},
      {"setZ and setW", [](Quaternion& q) { q.setZ(1), q.setW(2); }, 2},
      {"copy", [](Quaternion& q) { q.copy(Quaternion(1, 0, 0, 0)); }, 1},
      {"assignment", [](Quaternion& q) { q = Quaternion(1, 0, 0, 0); }, 1},
      {"fromArray", [&list](Quaternion& q) { q.fromArray(list); }, 1},
      {"conjugate", [](Quaternion& q) { q.conjugate(); }, 1},
      {"multiply", [](Quaternion& q) { q.multiply(q); }, 1},
      {"premultiply", [](Quaternion& q) { q.premultiply(Quaternion()); }, 1},
      {"setFromAxisAngle", [](Quaternion& q) { q.setFromAxisAngle(Vector3(1, 0, 0), 1); }, 1},
      {"setFromRotationMatrix", [](Quaternion& q) { q.setFromRotationMatrix(Matrix4()); }, 1},
      {"clone", [](Quaternion& q) { q.clone().setX(5); }, 0},
      {"copy construction", [](Quaternion& q) { Quaternion(q).setX(5); }, 0},
      {"toArray and toJSON",
       [](Quaternion& q) {
         // Reading the quaternion into a list, or into JSON, is not a change.
         std::vector<double> target(4);
         q.toArray(target);
         q.toJSON();
       },
       0},
      {"fromArray too short",
       [](Quaternion& q) {
         // A fromArray refused for a short list fires nothing.
         const std::vector<double> three{1, 2, 3};
         EXPECT_THROW(q.fromArray(three), std::out_of_range);
       },
       0},
  };
  for (const auto& c : cases) {
    int calls = 0;
    // Every row starts from the same non-identity value, so each operation really changes the
    // state.
    Quaternion q(0.5, 0.5, 0.5, 0.5);
    q.onChange(&countCall, &calls);
    c.operation(q);
    EXPECT_EQ(calls, c.calls) << c.name;
  }
  int calls = 0;
  Quaternion q;
  q.onChange(&countCall, &calls);
  // Passing nullptr clears the callback, and later changes fire nothing.
  q.onChange(nullptr);
  q.setX(1);
  EXPECT_EQ(calls, 0);
}

TEST(QuaternionTest, SetFromRotationMatrixCases) {
  // The identity matrix gives the identity quaternion and replaces the earlier value entirely.
  expectQuaternionNear(Quaternion(1, 2, 3, 4).setFromRotationMatrix(Matrix4()), 0, 0, 0, 1, 0);
  Matrix4 halfTurnX;
  // Half turns about each axis have w = 0 and a single unit component.
  halfTurnX.set(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
  expectQuaternionNear(Quaternion().setFromRotationMatrix(halfTurnX), 1, 0, 0, 0, 0);
  Matrix4 halfTurnY;
  halfTurnY.set(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
  expectQuaternionNear(Quaternion().setFromRotationMatrix(halfTurnY), 0, 1, 0, 0, 0);
  Matrix4 halfTurnZ;
  halfTurnZ.set(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  expectQuaternionNear(Quaternion().setFromRotationMatrix(halfTurnZ), 0, 0, 1, 0, 0);

  terravox_test::RandomSource random(9);
  for (int i = 0; i < 200; ++i) {
    const Quaternion q = random.unitQuaternion();
    Matrix4 m;
    m.makeRotationFromQuaternion(q);
    // Any random rotation must survive the trip to a matrix and back, up to sign.
    expectSameRotation(Quaternion().setFromRotationMatrix(m), q, 1e-6);
  }
}

TEST(QuaternionTest, ProductsMatchGlmAndMatrixComposition) {
  terravox_test::RandomSource random(10);
  for (int i = 0; i < 200; ++i) {
    const Quaternion a = random.unitQuaternion();
    const Quaternion b = random.unitQuaternion();
    // glm's quaternion product has the same order as multiplyQuaternions(a, b). The matrix of the
    // product must equal the product of the two matrices.
    const glm::dquat expected = toGlm(a) * toGlm(b);
    const Quaternion product = Quaternion().multiplyQuaternions(a, b);
    expectQuaternionNear(product, expected.x, expected.y, expected.z, expected.w, 1e-15);

    Matrix4 ma, mb, mab;
    ma.makeRotationFromQuaternion(a);
    mb.makeRotationFromQuaternion(b);
    mab.makeRotationFromQuaternion(product);
    expectMatrixNear(mab, toGlm(ma) * toGlm(mb), 1e-6);

    std::vector<double> flat{a.x(), a.y(), a.z(), a.w(), b.x(), b.y(), b.z(), b.w()};
    // The destination overlaps the first source, as the animation mixer calls it.
    Quaternion::multiplyQuaternionsFlat(flat, 0, flat, 0, flat, 4);
    // Exact equality: the flat form must compute the same doubles as multiplyQuaternions.
    expectQuaternionNear(Quaternion().fromArray(flat), product.x(), product.y(), product.z(), product.w(), 0);
  }
}

TEST(QuaternionTest, SlerpFlatMatchesGlm) {
  terravox_test::RandomSource random(11);
  for (int i = 0; i < 500; ++i) {
    const Quaternion a = random.unitQuaternion();
    const Quaternion b = random.unitQuaternion();
    const double t = random.uniform(0, 1);
    const std::vector<double> src{a.x(), a.y(), a.z(), a.w(), b.x(), b.y(), b.z(), b.w()};
    std::vector<double> dst(4);
    // Reads q0 at offset 0 and q1 at offset 4 of src, and writes four values into dst at offset 0.
    Quaternion::slerpFlat(dst, 0, src, 0, src, 4, t);
    // glm also takes the shorter arc.
    const glm::dquat expected = glm::slerp(toGlm(a), toGlm(b), t);
    expectSameRotation(Quaternion().fromArray(dst), Quaternion(expected.x, expected.y, expected.z, expected.w), 1e-12);
  }
}

TEST(QuaternionTest, SlerpFlatEdgeCases) {
  const std::vector<double> src{0, 0, 0, 1, 0, 0, std::sin(M_PI / 4), std::cos(M_PI / 4)};
  std::vector<double> dst(4);
  Quaternion::slerpFlat(dst, 0, src, 0, src, 4, 0.5);
  // Halfway from the identity to a quarter turn about z, the half angle goes from pi/4 to pi/8.
  EXPECT_NEAR(dst[2], std::sin(M_PI / 8), 1e-15);
  EXPECT_NEAR(dst[3], std::cos(M_PI / 8), 1e-15);

  // t = 0 and t = 1 copy a source exactly, converted to double.
  const std::vector<float> floats{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  Quaternion::slerpFlat(dst, 0, floats, 0, floats, 4, 0);
  // The float values come back widened to double, not rounded to the nearest decimal.
  EXPECT_EQ(dst, (std::vector<double>{0.1f, 0.2f, 0.3f, 0.4f}));
  Quaternion::slerpFlat(dst, 0, floats, 0, floats, 4, 1);
  EXPECT_EQ(dst, (std::vector<double>{0.5f, 0.6f, 0.7f, 0.8f}));
  // Equal sources copy q0 for any t, even unnormalised ones.
  Quaternion::slerpFlat(dst, 0, floats, 0, floats, 0, 0.3);
  EXPECT_EQ(dst, (std::vector<double>{0.1f, 0.2f, 0.3f, 0.4f}));

  // q against -q: cos = -1, no spherical step, q comes back normalised for every t.
  const double s = std::sqrt(0.5);
  // The -0.0 entries keep the second quaternion exactly -q.
  const std::vector<double> opposite{s, 0, 0, s, -s, -0.0, -0.0, -s};
  for (double t : {0.25, 0.5, 0.75}) {
    Quaternion::slerpFlat(dst, 0, opposite, 0, opposite, 4, t);
    EXPECT_NEAR(dst[0], s, 1e-15) << t;
    EXPECT_NEAR(dst[3], s, 1e-15) << t;
  }

  // Destination overlapping both sources in one buffer.
  std::vector<double> buffer{0, 0, 0, 1, 0, 0, std::sin(M_PI / 4), std::cos(M_PI / 4)};
  // Writing at offset 2 overlaps the end of q0 and the start of q1, so both sources must be read
  // before the result is stored.
  Quaternion::slerpFlat(buffer, 2, buffer, 0, buffer, 4, 0.5);
  EXPECT_NEAR(buffer[4], std::sin(M_PI / 8), 1e-15);
  EXPECT_NEAR(buffer[5], std::cos(M_PI / 8), 1e-15);

  std::vector<double> shortDst(3, 7);
  // A three-element destination is refused before anything is written.
  EXPECT_THROW(Quaternion::slerpFlat(shortDst, 0, src, 0, src, 4, 0.5), std::out_of_range);
  EXPECT_EQ(shortDst, (std::vector<double>{7, 7, 7}));
}

// Offsets so large that offset + 3 wraps round to a small index must still be refused before any access.
TEST(QuaternionTest, FlatOperationsRefuseOffsetsThatWrap) {
  // (max - 2) + 3 wraps to 0 and max + 3 wraps to 2. Offsets 6 and 5 simply run past the
  // eight-element list.
  const size_t offsets[] = {std::numeric_limits<size_t>::max() - 2, std::numeric_limits<size_t>::max(), 6, 5};
  std::vector<double> list{0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<double> before = list;
  for (size_t offset : offsets) {
    SCOPED_TRACE(offset);
    EXPECT_THROW(Quaternion::slerpFlat(list, offset, list, 0, list, 4, 0.5), std::out_of_range);
    EXPECT_THROW(Quaternion::slerpFlat(list, 0, list, offset, list, 4, 0.5), std::out_of_range);
    EXPECT_THROW(Quaternion::multiplyQuaternionsFlat(list, 0, list, 0, list, offset), std::out_of_range);
    EXPECT_THROW(Quaternion::multiplyQuaternionsFlat(list, offset, list, 0, list, 4), std::out_of_range);
    Quaternion q;
    EXPECT_THROW(q.fromArray(list, offset), std::out_of_range);
    EXPECT_THROW(q.toArray(list, offset), std::out_of_range);
    // The refused fromArray left q's identity value untouched.
    EXPECT_EQ(q.toJSON(), (std::vector<double>{0, 0, 0, 1}));
  }
  // None of the refused calls wrote to the list.
  EXPECT_EQ(list, before);
}

TEST(QuaternionTest, ComposeMatchesGlm) {
  terravox_test::RandomSource random(12);
  for (int i = 0; i < 200; ++i) {
    const Vector3 p = random.vector(-100, 100), s = random.vector(-3, 3);
    const Quaternion q = random.unitQuaternion();
    Matrix4 m;
    m.compose(p, q, s);
    const glm::dmat4 expected =
        glm::translate(glm::dmat4(1), toGlm(p)) * glm::mat4_cast(toGlm(q)) * glm::scale(glm::dmat4(1), toGlm(s));
    expectMatrixNear(m, expected, 1e-6);
  }
  // A zero quaternion gives an unrotated matrix.
  Matrix4 m;
  m.compose(Vector3(1, 2, 3), Quaternion(0, 0, 0, 0), Vector3(1, 1, 1));
  EXPECT_EQ(m.elements, Matrix4().makeTranslation(1, 2, 3).elements);
}

TEST(QuaternionTest, ComposeDecomposeRoundTrips) {
  terravox_test::RandomSource random(13);
  for (int i = 0; i < 500; ++i) {
    const Vector3 p = random.vector(-100, 100);
    Vector3 s = random.vector(0.1, 5);
    if (i % 2 == 1) s.x = -s.x;  // a mirror on x decomposes as it was composed
    const Quaternion q = random.unitQuaternion();
    Matrix4 m;
    m.compose(p, q, s);
    Vector3 position, scale;
    Quaternion rotation;
    int calls = 0;
    // The callback counts the rotation updates that decompose makes.
    rotation.onChange(&countCall, &calls);
    const Matrix4 before(m);
    m.decompose(position, rotation, scale);
    // decompose leaves the source matrix untouched.
    EXPECT_EQ(m.elements, before.elements);
    EXPECT_EQ(calls, 1);
    // The position is read back from float storage, so it equals the input rounded to float.
    EXPECT_EQ(position.x, static_cast<float>(p.x));
    EXPECT_EQ(position.z, static_cast<float>(p.z));
    terravox_test::expectVectorNear(scale, s.x, s.y, s.z, 1e-5);
    expectSameRotation(rotation, q, 1e-5);
  }
}

TEST(QuaternionTest, DecomposeOfMirrorsAndFlatMatrices) {
  Matrix4 m;
  m.compose(Vector3(), Quaternion(), Vector3(1, -1, 1));
  Vector3 position, scale;
  Quaternion rotation;
  m.decompose(position, rotation, scale);
  // The scale comes back as (-1, 1, 1) even though the mirror was composed on y.
  terravox_test::expectVectorNear(scale, -1, 1, 1, 0);
  // A mirror on y reads as a mirror on x turned half about z.
  expectSameRotation(rotation, Quaternion(0, 0, 1, 0), 1e-7);

  Matrix4 flat;
  flat.makeScale(1, 1, 0);
  flat.decompose(position, rotation, scale);
  // A zero z scale decomposes to scale (1, 1, 0) and a zero position. The rotation comes out NaN
  // in every component.
  terravox_test::expectVectorNear(scale, 1, 1, 0, 0);
  terravox_test::expectVectorNear(position, 0, 0, 0, 0);
  for (double component : {rotation.x(), rotation.y(), rotation.z(), rotation.w()}) EXPECT_TRUE(std::isnan(component));
}

}  // namespace
}  // namespace terravox::engine
