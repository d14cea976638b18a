#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox_test {

namespace engine = terravox::engine;

// Same double including the sign of zero; NaN matches NaN.
inline void expectSameDouble(double actual, double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual << " vs " << expected;
  }
}

// Same kind (integer or double) and same value, as expectSameDouble compares doubles.
inline void expectSameNumber(engine::Number actual, engine::Number expected) {
  ASSERT_EQ(actual.isInteger(), expected.isInteger()) << actual.toString() << " vs " << expected.toString();
  if (expected.isInteger()) {
    EXPECT_EQ(actual.toInt(), expected.toInt());
  } else {
    expectSameDouble(actual.toDouble(), expected.toDouble());
  }
}

inline void expectVectorNear(const engine::Vector3& v, double x, double y, double z, double tolerance) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// The stored floats of our matrices, widened, as glm double matrices (both are column-major).
inline glm::dmat4 toGlm(const engine::Matrix4& m) {
  return glm::dmat4(glm::make_mat4(m.elements.data()));
}
inline glm::dmat3 toGlm(const engine::Matrix3& m) {
  return glm::dmat3(glm::make_mat3(m.elements.data()));
}
inline glm::dquat toGlm(const engine::Quaternion& q) {
  return glm::dquat(q.w(), q.x(), q.y(), q.z());
}
inline glm::dvec3 toGlm(const engine::Vector3& v) {
  return glm::dvec3(v.x, v.y, v.z);
}

// Element-wise closeness relative to the larger magnitude of each pair (absolute below 1).
template <int N>
void expectMatrixNear(const float* actual, const glm::mat<N, N, double>& expected, double tolerance) {
  for (int c = 0; c < N; ++c) {
    for (int r = 0; r < N; ++r) {
      const double a = actual[c * N + r];
      const double e = expected[c][r];
      EXPECT_NEAR(a, e, tolerance * std::max(1.0, std::fabs(e))) << "row " << r << " column " << c;
    }
  }
}
inline void expectMatrixNear(const engine::Matrix4& actual, const glm::dmat4& expected, double tolerance) {
  expectMatrixNear<4>(actual.elements.data(), expected, tolerance);
}
inline void expectMatrixNear(const engine::Matrix3& actual, const glm::dmat3& expected, double tolerance) {
  expectMatrixNear<3>(actual.elements.data(), expected, tolerance);
}

// Deterministic random values for the reference comparisons.
class RandomSource {
 public:
  explicit RandomSource(unsigned seed) : engine_(seed) {}
  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
  engine::Vector3 vector(double low, double high) {
    return engine::Vector3(uniform(low, high), uniform(low, high), uniform(low, high));
  }
  // A uniformly distributed unit quaternion.
  engine::Quaternion unitQuaternion() {
    std::normal_distribution<double> normal;
    const double x = normal(engine_), y = normal(engine_), z = normal(engine_), w = normal(engine_);
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    return engine::Quaternion(x / length, y / length, z / length, w / length);
  }
  // A diagonally dominant matrix: entries in [-1, 1], the diagonal pushed to at least 4 in magnitude.
  engine::Matrix4 wellConditionedMatrix() {
    engine::Matrix4 m;
    for (int i = 0; i < 16; ++i) m.elements[i] = static_cast<float>(uniform(-1, 1));
    for (int i : {0, 5, 10, 15}) m.elements[i] += m.elements[i] < 0 ? -4.0f : 4.0f;
    return m;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace terravox_test
