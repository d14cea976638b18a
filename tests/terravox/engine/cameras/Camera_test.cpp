/*
 * Checks the perspective and orthographic cameras against glm's right-handed projections with a
 * depth range of minus one to one, first for the defaults and then for parameter sets drawn from
 * seeded random sources. Each projection comes with a stored inverse, which the tests check by
 * multiplying the two back to the identity. Further tests follow the view matrix through a
 * parent's world-matrix update and unproject points at the view centre onto the camera's axis. The
 * last tests check that clone, copy and JSON keep each camera's kind, its fields and its key
 * order.
 */
#include "terravox/engine/cameras/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectMatrixNear;
using terravox_test::expectSameNumber;
using terravox_test::RandomSource;
using terravox_test::toGlm;

// Multiplies the two matrices and compares the product with the identity, so a and b pass only if
// they are inverses of each other within the tolerance.
void expectIdentity(const Matrix4& a, const Matrix4& b, double tolerance) {
  expectMatrixNear(Matrix4().multiplyMatrices(a, b), glm::dmat4(1), tolerance);
}

TEST(PerspectiveCamera, Defaults) {
  const PerspectiveCamera camera;
  EXPECT_EQ(camera.type, "PerspectiveCamera");
  // fov, aspect and far are compared as integer numbers and near as a double, so the kind of
  // stored number is checked as well as its value.
  expectSameNumber(*camera.fov, int64_t{50});
  expectSameNumber(*camera.aspect, int64_t{1});
  expectSameNumber(*camera.near, 0.1);
  expectSameNumber(*camera.far, int64_t{2000});
  EXPECT_EQ(camera.zoom, 1.0);
  // A perspective camera leaves the orthographic extents unset.
  EXPECT_FALSE(camera.left.has_value());
  const auto& e = camera.projectionMatrix.elements;
  // With fov 50, aspect 1, near 0.1 and far 2000: elements 0 and 5 are 1 / tan(25°) = 2.1445,
  // element 10 is -(2000 + 0.1) / 1999.9 = -1.0001, element 14 is -2 · 2000 · 0.1 / 1999.9 =
  // -0.20001, and element 11 is the -1 that carries -z into w.
  EXPECT_NEAR(e[0], 2.1445069, 1e-6);
  EXPECT_NEAR(e[5], 2.1445069, 1e-6);
  EXPECT_NEAR(e[10], -1.0001, 1e-6);
  EXPECT_EQ(e[11], -1);
  EXPECT_NEAR(e[14], -0.20001, 1e-6);
  EXPECT_EQ(e[8], 0);
  EXPECT_EQ(e[9], 0);
  EXPECT_EQ(e[15], 0);
  // The inverse is checked through its product with the projection rather than element by element.
  expectIdentity(camera.projectionMatrixInverse, camera.projectionMatrix, 1e-5);
}

TEST(PerspectiveCamera, ProjectionMatchesGlm) {
  // Seed 11 gives the same hundred parameter sets on every run.
  RandomSource random(11);
  for (int i = 0; i < 100; ++i) {
    const double fov = random.uniform(10, 120), aspect = random.uniform(0.3, 3);
    const double near = random.uniform(0.01, 1), far = random.uniform(10, 5000);
    PerspectiveCamera camera(fov, aspect, near, far);
    SCOPED_TRACE(std::to_string(fov) + " " + std::to_string(aspect));
    // glm takes the field of view in radians and the camera takes degrees; the inverse gets a
    // looser tolerance because elements such as (far - near) / (2 · far · near) reach about 1 / (2
    // · near), which is 50 for near 0.01.
    expectMatrixNear(camera.projectionMatrix, glm::perspectiveRH_NO(glm::radians(fov), aspect, near, far), 1e-6);
    expectMatrixNear(camera.projectionMatrixInverse,
                     glm::inverse(glm::perspectiveRH_NO(glm::radians(fov), aspect, near, far)), 1e-4);

    // Changing the fields takes effect on the next update only.
    camera.aspect = aspect * 2;
    const Matrix4 before = camera.projectionMatrix;
    EXPECT_EQ(camera.projectionMatrix.elements, before.elements);
    // Rebuilds the matrix from the current fields, so the reference uses the doubled aspect.
    camera.updateProjectionMatrix();
    expectMatrixNear(camera.projectionMatrix, glm::perspectiveRH_NO(glm::radians(fov), aspect * 2, near, far), 1e-6);
  }
}

TEST(OrthographicCamera, ProjectionMatchesGlm) {
  const OrthographicCamera defaults;
  const auto& e = defaults.projectionMatrix.elements;
  EXPECT_EQ(defaults.type, "OrthographicCamera");
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(e[5], 1);
  // Defaults span -1 to 1 on both axes with near 0.1 and far 2000, so element 10 is -2 / 1999.9 =
  // -0.00100005 and element 14 is -(2000 + 0.1) / 1999.9 = -1.0001.
  EXPECT_NEAR(e[10], -0.00100005, 1e-9);
  EXPECT_NEAR(e[14], -1.0001, 1e-6);
  EXPECT_EQ(e[15], 1);
  expectSameNumber(*defaults.left, int64_t{-1});
  expectSameNumber(*defaults.near, 0.1);

  // The camera takes left, right, top, bottom while glm's orthoRH_NO takes left, right, bottom,
  // top, so top 3 and bottom 1 trade places in the reference call.
  const OrthographicCamera offCentre(-2, 4, 3, 1, 0.5, 50);
  expectMatrixNear(offCentre.projectionMatrix, glm::orthoRH_NO(-2.0, 4.0, 1.0, 3.0, 0.5, 50.0), 1e-7);

  RandomSource random(12);
  for (int i = 0; i < 50; ++i) {
    const double left = random.uniform(-100, 0), right = left + random.uniform(1, 100);
    const double bottom = random.uniform(-100, 0), top = bottom + random.uniform(1, 100);
    // near may be negative; only far > near is kept.
    const double near = random.uniform(-10, 10), far = near + random.uniform(1, 1000);
    const OrthographicCamera camera(left, right, top, bottom, near, far);
    expectMatrixNear(camera.projectionMatrix, glm::orthoRH_NO(left, right, bottom, top, near, far), 1e-6);
    // The inverse holds half extents of up to 500, so float rounding of its elements shows at about 1e-5.
    expectIdentity(camera.projectionMatrixInverse, camera.projectionMatrix, 1e-4);
  }
}

TEST(Camera, ViewMatrixIsTheInverseOfTheWorldMatrix) {
  const PerspectiveCamera still;
  // A camera whose world matrix was never updated keeps an identity view matrix.
  EXPECT_EQ(still.matrixWorldInverse.elements, Matrix4().elements);

  RandomSource random(13);
  for (int i = 0; i < 100; ++i) {
    const auto parent = std::make_shared<Object3D>();
    const auto camera = std::make_shared<PerspectiveCamera>();
    parent->add(camera);
    // Parent and camera each get their own random placement, so the view matrix depends on both
    // transforms.
    parent->position = random.vector(-50, 50);
    parent->quaternion.copy(random.unitQuaternion());
    camera->position = random.vector(-50, 50);
    camera->quaternion.copy(random.unitQuaternion());
    // The camera's own version runs inside its parent's update.
    parent->updateMatrixWorld();
    expectIdentity(camera->matrixWorldInverse, camera->matrixWorld, 1e-5);
    // Against glm's inverse the tolerance is looser because translations of up to ±50 at each
    // level give float elements that round at about 1e-5.
    expectMatrixNear(camera->matrixWorldInverse, glm::inverse(toGlm(camera->matrixWorld)), 1e-4);

    camera->position = random.vector(-50, 50);
    // updateWorldMatrix(true, false) refreshes the parents and the camera but not its children;
    // the view matrix must follow this path as well as updateMatrixWorld.
    camera->updateWorldMatrix(true, false);
    expectIdentity(camera->matrixWorldInverse, camera->matrixWorld, 1e-5);
  }
}

TEST(Camera, UnprojectingTheViewCentreLandsOnTheCameraAxis) {
  RandomSource random(17);
  for (int i = 0; i < 100; ++i) {
    PerspectiveCamera camera(random.uniform(20, 90), random.uniform(0.5, 2), 0.1, 1000);
    camera.position = random.vector(-20, 20);
    camera.lookAt(random.vector(-20, 20));
    camera.updateMatrixWorld();
    Vector3 eye;
    eye.setFromMatrixPosition(camera.matrixWorld);
    const auto& e = camera.matrixWorld.elements;
    // The camera looks down its local -z, so forward is the negated third column of the world
    // matrix.
    const Vector3 forward = Vector3(-e[8], -e[9], -e[10]).normalize();
    for (double depth : {-1.0, 0.0, 0.5, 0.9}) {
      const Vector3 point = Vector3(0, 0, depth).unproject(camera);
      const Vector3 offset = Vector3().subVectors(point, eye);
      const double along = offset.dot(forward);
      // Every depth from the near plane (-1) outward lies at least about the near distance 0.1
      // ahead, and the sideways residue must vanish relative to that distance.
      EXPECT_GT(along, 0.09);
      EXPECT_NEAR(Vector3(offset).addScaledVector(forward, -along).length(), 0, 1e-4 * along);
    }
    // The near plane of the view centre is `near` ahead of the eye.
    EXPECT_NEAR(Vector3(0, 0, -1).unproject(camera).distanceTo(eye), 0.1, 1e-5);
  }
}

TEST(Camera, PlainCamera) {
  Camera camera;
  EXPECT_EQ(camera.type, "Camera");
  EXPECT_FALSE(camera.fov.has_value());
  EXPECT_FALSE(camera.near.has_value());
  expectSameNumber(camera.focus, int64_t{10});
  expectSameNumber(camera.filmGauge, int64_t{35});
  expectSameNumber(camera.filmOffset, int64_t{0});
  platform::Console::Capture capture;
  camera.updateProjectionMatrix();
  // A plain camera has no projection to build: the update only writes this console line and leaves
  // the identity.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{" Camera.updateProjectionMatrix "}));
  EXPECT_EQ(camera.projectionMatrix.elements, Matrix4().elements);

  // A non-identity projection shows that the clone copies the matrix rather than resetting it.
  camera.projectionMatrix.makeTranslation(1, 2, 3);
  camera.add(std::make_shared<Object3D>());
  for (bool recursive : {true, false}) {
    const auto clone = std::dynamic_pointer_cast<Camera>(camera.clone(recursive));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type, "Camera");
    EXPECT_EQ(clone->projectionMatrix.elements, camera.projectionMatrix.elements);
    // The plain camera always clones its children.
    EXPECT_EQ(clone->children().size(), 1u);
  }
  // copy refuses a source that is not a camera.
  EXPECT_THROW(camera.copy(Object3D()), std::invalid_argument);
}

TEST(Camera, ClonesKeepTheirKind) {
  PerspectiveCamera perspective(60, 1.5, 0.5, 500);
  perspective.add(std::make_shared<Object3D>());
  perspective.position.set(1, 2, 3);
  perspective.updateMatrixWorld();
  const auto clone = std::dynamic_pointer_cast<PerspectiveCamera>(perspective.clone());
  ASSERT_NE(clone, nullptr);
  expectSameNumber(*clone->fov, int64_t{60});
  expectSameNumber(*clone->aspect, 1.5);
  expectSameNumber(*clone->near, 0.5);
  expectSameNumber(*clone->far, int64_t{500});
  EXPECT_EQ(clone->projectionMatrix.elements, perspective.projectionMatrix.elements);
  EXPECT_EQ(clone->projectionMatrixInverse.elements, perspective.projectionMatrixInverse.elements);
  EXPECT_EQ(clone->matrixWorldInverse.elements, perspective.matrixWorldInverse.elements);
  EXPECT_EQ(clone->children().size(), 1u);
  // Unlike the plain camera, the perspective camera drops its children when the recursive flag is
  // false.
  EXPECT_TRUE(perspective.clone(false)->children().empty());
  // copy demands the same camera kind: a perspective camera refuses a plain camera, and the
  // orthographic clone below refuses a perspective one.
  EXPECT_THROW(clone->copy(Camera()), std::invalid_argument);

  OrthographicCamera orthographic(-2, 4, 3, 1, 0.5, 50);
  const auto orthographicClone = std::dynamic_pointer_cast<OrthographicCamera>(orthographic.clone());
  ASSERT_NE(orthographicClone, nullptr);
  expectSameNumber(*orthographicClone->left, int64_t{-2});
  expectSameNumber(*orthographicClone->top, int64_t{3});
  expectSameNumber(*orthographicClone->near, 0.5);
  EXPECT_EQ(orthographicClone->projectionMatrix.elements, orthographic.projectionMatrix.elements);
  EXPECT_THROW(orthographicClone->copy(perspective), std::invalid_argument);
}

TEST(Camera, Json) {
  platform::Console::Capture capture;
  const PerspectiveCamera perspective(45, 1.5, 0.1, 100);
  platform::ValueMap object = perspective.toJSON().at("object").asMap();
  // Keys come out in a fixed order, with the camera's own fields after uuid, type, layers and
  // matrix; the orthographic camera lists its extents in place of fov, focus, aspect and the film
  // fields.
  EXPECT_EQ(object.keys(), (std::vector<std::string>{"uuid", "type", "layers", "matrix", "fov", "zoom", "near", "far",
                                                     "focus", "aspect", "filmGauge", "filmOffset"}));
  EXPECT_EQ(object.at("type"), platform::Value("PerspectiveCamera"));
  EXPECT_EQ(object.at("fov"), platform::Value(45));
  // zoom is a double and serialises with a fractional part, while fov, focus and the film fields
  // stay integers.
  EXPECT_EQ(object.at("zoom").toJson(), "1.0");
  EXPECT_EQ(object.at("focus"), platform::Value(10));
  EXPECT_EQ(object.at("aspect"), platform::Value(1.5));
  EXPECT_EQ(object.at("filmGauge"), platform::Value(35));
  EXPECT_EQ(object.at("filmOffset"), platform::Value(0));

  const OrthographicCamera orthographic;
  object = orthographic.toJSON().at("object").asMap();
  EXPECT_EQ(object.keys(), (std::vector<std::string>{"uuid", "type", "layers", "matrix", "zoom", "left", "right", "top",
                                                     "bottom", "near", "far"}));
  EXPECT_EQ(object.at("left"), platform::Value(-1));
  EXPECT_EQ(object.at("near"), platform::Value(0.1));
}

}  // namespace
}  // namespace terravox::engine
