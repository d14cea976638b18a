/*
 * Checks the shadow objects that lights carry: each kind's defaults, how updateMatrices aims the
 * shadow camera and derives the texture matrix, view-projection and frustum from it, and what
 * clone and toJSON keep. Each light kind pairs with its own shadow subclass. Directional lights
 * use an orthographic box, spot lights a perspective camera driven by the cone angle and range,
 * and point lights a 90-degree camera turned to one of six faces packed into a 4 x 2 map. Each
 * test updates the light's world matrix before asking the shadow for its matrices.
 */
#include "terravox/engine/lights/LightShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/DirectionalLightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/PointLightShadow.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/lights/SpotLightShadow.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine {
namespace {

using terravox_test::expectMatrixNear;
using terravox_test::expectVectorNear;
using terravox_test::toGlm;

// Where the camera's local -z and y axes point in the world.
void expectLooking(const Camera& camera, const Vector3& forward, const Vector3& up, double tolerance = 1e-6) {
  // Applies matrixWorld to a local direction, with no translation, to get the world direction that
  // local axis points along.
  Vector3 axis;
  axis.set(0, 0, -1).transformDirection(camera.matrixWorld);
  expectVectorNear(axis, forward.x, forward.y, forward.z, tolerance);
  axis.set(0, 1, 0).transformDirection(camera.matrixWorld);
  expectVectorNear(axis, up.x, up.y, up.z, tolerance);
}

// A light straight above its target looks along its up direction, which lookAt nudges by 0.0001 to keep the view
// defined: directions and map positions are that far off the exact values.
constexpr double nudged = 2e-4;

// The base shadow has no camera of its own and a single viewport covering the whole map; the
// subclasses below supply the cameras.
TEST(LightShadow, Defaults) {
  const LightShadow base;
  EXPECT_EQ(base.camera, nullptr);
  EXPECT_EQ(base.bias, 0);
  EXPECT_EQ(base.normalBias, 0);
  EXPECT_EQ(base.radius, 1);
  EXPECT_EQ(base.blurSamples, 8);
  EXPECT_EQ(base.mapSize.x, 512);
  EXPECT_EQ(base.mapSize.y, 512);
  EXPECT_EQ(base.map, nullptr);
  EXPECT_EQ(base.mapPass, nullptr);
  EXPECT_TRUE(base.autoUpdate);
  EXPECT_FALSE(base.needsUpdate);
  EXPECT_EQ(base.frameExtents.x, 1);
  EXPECT_EQ(base.viewportCount, 1);
  ASSERT_EQ(base.viewports.size(), 1u);
  EXPECT_TRUE(base.viewports[0].equals(Vector4(0, 0, 1, 1)));
  EXPECT_FALSE(base.focus.has_value());

  // A 10 x 10 box reaching from 0.5 to 500 along the view.
  const DirectionalLightShadow directional;
  const auto box = std::dynamic_pointer_cast<OrthographicCamera>(directional.camera);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(*box->left, -5);
  EXPECT_EQ(*box->right, 5);
  EXPECT_EQ(*box->top, 5);
  EXPECT_EQ(*box->bottom, -5);
  EXPECT_EQ(*box->near, 0.5);
  EXPECT_EQ(*box->far, 500);

  const SpotLightShadow spot;
  ASSERT_NE(std::dynamic_pointer_cast<PerspectiveCamera>(spot.camera), nullptr);
  EXPECT_EQ(*spot.camera->fov, 50);
  EXPECT_EQ(*spot.camera->aspect, 1);
  EXPECT_EQ(*spot.camera->near, 0.5);
  EXPECT_EQ(*spot.camera->far, 500);
  EXPECT_EQ(spot.focus, 1);

  // frameExtents 4 x 2 gives a grid of eight mapSize tiles, six of them used, and each viewport
  // names one face's tile in tile units.
  const PointLightShadow point;
  EXPECT_EQ(*point.camera->fov, 90);
  EXPECT_EQ(point.frameExtents.x, 4);
  EXPECT_EQ(point.frameExtents.y, 2);
  EXPECT_EQ(point.viewportCount, 6);
  const std::vector<Vector4> viewports{Vector4(2, 1, 1, 1), Vector4(0, 1, 1, 1), Vector4(3, 1, 1, 1),
                                       Vector4(1, 1, 1, 1), Vector4(3, 0, 1, 1), Vector4(1, 0, 1, 1)};
  ASSERT_EQ(point.viewports.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(point.viewports[i].equals(viewports[i])) << i;
    // Whole tile numbers keep each face on exact tile boundaries once multiplied by mapSize.
    EXPECT_TRUE(point.viewports[i].x.isInteger()) << i;
  }
  // With a 512 x 512 map the packed map is 2048 x 1024 and face 0 sits at (1024, 512).
  EXPECT_EQ(point.mapSize.x * point.frameExtents.x, 2048);
  EXPECT_EQ(point.viewports[0].x.toDouble() * point.mapSize.x, 1024);
  EXPECT_EQ(point.viewports[0].y.toDouble() * point.mapSize.y, 512);
}

// The light starts at (0, 1, 0) with its target at the origin, so the camera sits at the light and
// looks straight down.
TEST(LightShadow, DirectionalLooksFromTheLightAtItsTarget) {
  const auto light = std::make_shared<DirectionalLight>(0xffffff);
  light->updateMatrixWorld();
  LightShadow& shadow = *light->shadow;
  shadow.updateMatrices(*light);
  expectVectorNear(shadow.camera->position, 0, 1, 0, 0);
  // Looking down -y, the camera's own up ends up along world -z; the nudge in lookAt explains the
  // looser tolerance.
  expectLooking(*shadow.camera, Vector3(0, -1, 0), Vector3(0, 0, -1), nudged);

  // The origin lands in the middle of the map at the camera's depth of that point.
  const glm::dvec4 origin = toGlm(shadow.matrix) * glm::dvec4(0, 0, 0, 1);
  const glm::dvec4 clip =
      toGlm(shadow.camera->projectionMatrix) * toGlm(shadow.camera->matrixWorldInverse) * glm::dvec4(0, 0, 0, 1);
  EXPECT_NEAR(origin.x / origin.w, 0.5, nudged);
  EXPECT_NEAR(origin.y / origin.w, 0.5, nudged);
  // Depth goes through the same 0.5 x ndc + 0.5 mapping as x and y.
  EXPECT_NEAR(origin.z / origin.w, 0.5 * clip.z / clip.w + 0.5, 1e-6);
  // glm takes columns, so the last column is the 0.5 translation: clip x of 0 maps to 0.5 x 0 +
  // 0.5 = 0.5, the middle of the texture.
  const glm::dmat4 bias(0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1);
  expectMatrixNear(shadow.matrix,
                   bias * toGlm(shadow.camera->projectionMatrix) * toGlm(shadow.camera->matrixWorldInverse), 1e-6);
  expectMatrixNear(shadow.viewProjectionMatrix,
                   toGlm(shadow.camera->projectionMatrix) * toGlm(shadow.camera->matrixWorldInverse), 1e-6);

  // The frustum is the camera's: the origin is inside, a point beside the 10 x 10 box is not.
  Sphere probe;
  probe.set(Vector3(0, 0, 0), 0.1);
  EXPECT_TRUE(shadow.frustum.intersectsSphere(probe));
  // The box's right plane is at x = 5, so a sphere of radius 0.1 at x = 6 lies 0.9 outside it.
  probe.set(Vector3(6, 0, 0), 0.1);
  EXPECT_FALSE(shadow.frustum.intersectsSphere(probe));

  // Without a target there is nothing to aim at, and updateMatrices throws.
  light->target = nullptr;
  EXPECT_THROW(shadow.updateMatrices(*light), std::invalid_argument);
}

// The spot shadow's camera is retuned from the light's cone and range on each update.
TEST(LightShadow, SpotFollowsTheCone) {
  const auto light = std::make_shared<SpotLight>(0xffffff);
  light->updateMatrixWorld();
  LightShadow& shadow = *light->shadow;
  Camera& camera = *shadow.camera;
  shadow.updateMatrices(*light);
  // fov is twice the cone angle in degrees: the default 60-degree angle gives 120.
  EXPECT_NEAR(camera.fov->toDouble(), 120, 1e-9);
  EXPECT_EQ(*camera.aspect, 1);
  EXPECT_EQ(*camera.far, 500);
  expectLooking(camera, Vector3(0, -1, 0), Vector3(0, 0, -1), nudged);
  // 2 x near x tan(60 degrees) across at the near plane: the projection was rebuilt for the new fov.
  EXPECT_NEAR(camera.projectionMatrix.elements[5], 1 / std::tan(M_PI / 3), 1e-6);

  // Nothing changed: the projection is not rebuilt (a mark left in it stays).
  camera.projectionMatrix.elements[1] = 42;
  shadow.updateMatrices(*light);
  EXPECT_EQ(camera.projectionMatrix.elements[1], 42);

  // A new range changes far, and the rebuilt projection overwrites the mark, since element 1 of a
  // perspective projection is 0.
  light->distance = 30;
  shadow.updateMatrices(*light);
  EXPECT_EQ(*camera.far, 30);
  EXPECT_EQ(camera.projectionMatrix.elements[1], 0);
  // aspect follows the map's width over its height: 1024 / 512 = 2.
  shadow.mapSize.set(1024, 512);
  shadow.updateMatrices(*light);
  EXPECT_EQ(*camera.aspect, 2);

  // A range of 0 is no range: the far plane stays.
  light->distance = 0;
  shadow.updateMatrices(*light);
  EXPECT_EQ(*camera.far, 30);
  // An angle with no value cannot give a fov, so the update throws.
  light->angle.reset();
  EXPECT_THROW(shadow.updateMatrices(*light), std::invalid_argument);
}

// Each face index selects one of six fixed forward and up pairs, and the camera stays at the
// light.
TEST(LightShadow, PointFacesAndPackedMap) {
  const auto light = std::make_shared<PointLight>(0xffffff);
  light->position.set(5, 2, 0);
  light->updateMatrixWorld();
  LightShadow& shadow = *light->shadow;
  const Vector3 forward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
  const Vector3 up[6] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    shadow.updateMatrices(*light, face);
    expectVectorNear(shadow.camera->position, 5, 2, 0, 0);
    expectVectorNear(shadow.camera->up, up[face].x, up[face].y, up[face].z, 0);
    expectLooking(*shadow.camera, forward[face], up[face]);
    // For every face the matrix is only the move by minus the light position, (-5, -2, 0), with no
    // projection in it.
    expectMatrixNear(shadow.matrix, glm::dmat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -2, 0, 1), 0);
  }
  // Face 4 looks along +y, so the aim point is the light position plus (0, 1, 0): (5, 3, 0).
  shadow.updateMatrices(*light, 4);
  expectVectorNear(shadow.aimPoint, 5, 3, 0, 0);
  EXPECT_EQ(*shadow.camera->far, 500);
  // A positive range sets far, as for spot lights.
  light->distance = 25;
  shadow.updateMatrices(*light, 0);
  EXPECT_EQ(*shadow.camera->far, 25);
  // Only faces 0 to 5 exist; any other index throws out_of_range.
  EXPECT_THROW(shadow.updateMatrices(*light, 6), std::out_of_range);
  EXPECT_THROW(shadow.updateMatrices(*light, -1), std::out_of_range);
}

// clone keeps the subclass and builds a new camera, carries mapSize, and leaves bias at its
// default of 0 even though the source has 0.5.
TEST(LightShadow, CopyCloneAndJson) {
  SpotLightShadow spot;
  spot.mapSize.set(1024, 512);
  spot.bias = 0.5;
  const std::shared_ptr<LightShadow> copy = spot.clone();
  EXPECT_NE(std::dynamic_pointer_cast<SpotLightShadow>(copy), nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<PerspectiveCamera>(copy->camera), nullptr);
  EXPECT_NE(copy->camera, spot.camera);
  EXPECT_EQ(*copy->camera->fov, 50);
  EXPECT_EQ(copy->mapSize.x, 1024);
  EXPECT_EQ(copy->bias, 0);
  EXPECT_NE(std::dynamic_pointer_cast<OrthographicCamera>(DirectionalLightShadow().clone()->camera), nullptr);
  const std::shared_ptr<LightShadow> pointCopy = PointLightShadow().clone();
  const std::shared_ptr<LightShadow> baseCopy = LightShadow().clone();
  EXPECT_NE(std::dynamic_pointer_cast<PointLightShadow>(pointCopy), nullptr);
  const LightShadow& base = *baseCopy;
  // Cloning the base class gives a base object, not a subclass.
  EXPECT_EQ(typeid(base), typeid(LightShadow));

  // Console output from the toJSON calls is captured so it can be counted.
  platform::Console::Capture capture;
  // A mapSize still at its default is left out of the JSON.
  EXPECT_FALSE(SpotLightShadow().toJSON().contains("mapSize"));
  const platform::ValueMap json = spot.toJSON();
  // Only mapSize and the camera are written: the bias of 0.5 set above has no key.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"mapSize", "camera"}));
  EXPECT_EQ(json.at("mapSize"), (platform::ValueList{1024.0, 512.0}));
  // The camera is written as its own object and keeps its uuid.
  EXPECT_EQ(json.at("camera").at("uuid"), platform::Value(spot.camera->uuid));
  // The two toJSON calls write exactly two console lines between them.
  EXPECT_EQ(capture.lines().size(), 2u);

  // Nothing to dispose before the shadow pass made a map.
  EXPECT_NO_THROW(spot.dispose());
}

}  // namespace
}  // namespace terravox::engine
