/*
 * Tests how WebGLLights turns a list of lights into shared uniform state: an ambient sum, records
 * per light type, parallel shadow lists, a hash of counts and a version. setup reads colours and
 * shadows and may reorder the caller's list; setupView then writes view-space positions and
 * directions into the same records, so it is called after setup on that list.
 */
#include "terravox/engine/renderers/webgl/WebGLLights.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/SpotLight.h"

namespace terravox::engine {
namespace {

using Lights = std::vector<std::shared_ptr<Light>>;
constexpr double kPi = std::numbers::pi;

// Makes a white light of type T with the given shadow flag and intensity, returned as a Light
// pointer.
template <typename T>
std::shared_ptr<Light> light(bool castShadow = false, double intensity = 1) {
  auto result = std::make_shared<T>(0xffffff);
  result->castShadow = castShadow;
  result->intensity = intensity;
  return result;
}

// Copies the ambient uniform into plain doubles for comparison.
std::vector<double> ambient(const WebGLLights& lights) {
  std::vector<double> values;
  for (const auto& value : *lights.state.ambient) values.push_back(value.asDouble());
  return values;
}

// Setup with no lights still fills the state: zero ambient, an all-zero hash of eight counts,
// empty lists and nine probe entries.
TEST(WebGLLightsTest, EmptyListCountsAsAChangeFromTheStart) {
  WebGLLights lights;
  Lights none;
  lights.setup(none);
  EXPECT_EQ(ambient(lights), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(lights.state.hash, (LightState::Hash{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(lights.state.directional->empty());
  EXPECT_EQ(lights.state.probe->size(), 9u);
  // Same counts again: no new version.
  const int64_t first = lights.state.version;
  lights.setup(none);
  EXPECT_EQ(lights.state.version, first);
}

TEST(WebGLLightsTest, TwoLightManagersTakeDistinctVersions) {
  WebGLLights a, b;
  Lights none;
  a.setup(none);
  b.setup(none);
  // Versions differ between managers even for equal counts, so state from one is not taken for the
  // other's.
  EXPECT_NE(a.state.version, b.state.version);
}

TEST(WebGLLightsTest, AmbientLightsSumTheirColoursTimesPi) {
  WebGLLights lights;
  Lights list = {light<AmbientLight>(false, 0.5), light<AmbientLight>(false, 0.25)};
  lights.setup(list);
  // White colour × (0.5 + 0.25) × π gives 0.75π on each channel.
  for (const double channel : ambient(lights)) EXPECT_NEAR(channel, 0.75 * kPi, 1e-12);
}

TEST(WebGLLightsTest, ShadowCastersComeFirstAndLineUpWithTheirShadowLists) {
  WebGLLights lights;
  auto point = light<PointLight>(false), directionalShadow = light<DirectionalLight>(true),
       directional = light<DirectionalLight>(false), pointShadow = light<PointLight>(true);
  Lights list = {point, directionalShadow, directional, pointShadow};
  lights.setup(list);
  // setup reorders the caller's list: shadow casters first, each group keeping its former order.
  EXPECT_EQ(list, (Lights{directionalShadow, pointShadow, point, directional}));
  ASSERT_EQ(lights.state.directional->size(), 2u);
  ASSERT_EQ(lights.state.point->size(), 2u);
  // Record 0 of each type list is the shadow caster's, so record i lines up with shadow entry i.
  EXPECT_EQ((*lights.state.directional)[0].record(), lights.uniformsFor(*directionalShadow));
  EXPECT_EQ((*lights.state.point)[0].record(), lights.uniformsFor(*pointShadow));
  for (const auto* shadows : {&lights.state.directionalShadow, &lights.state.directionalShadowMap,
                              &lights.state.directionalShadowMatrix, &lights.state.pointShadow,
                              &lights.state.pointShadowMap, &lights.state.pointShadowMatrix}) {
    // One entry in each shadow list per casting light of that type.
    EXPECT_EQ((*shadows)->size(), 1u);
  }
  // No shadow map made yet: still counted, with a null map entry; the matrix entry is the shadow's own.
  EXPECT_TRUE((*lights.state.directionalShadowMap)[0].isNull());
  // The matrix entry refers to the shadow's own matrix object.
  EXPECT_EQ((*lights.state.directionalShadowMatrix)[0].matrix4().get(), &directionalShadow->shadow->matrix);
  // Point record 1 is the non-casting point light: colour 1 × intensity 1 × π = π.
  EXPECT_NEAR((*lights.state.point)[1].record()->get("color").color()->r, kPi, 1e-12);
}

TEST(WebGLLightsTest, VersionFollowsCountsNotValues) {
  WebGLLights lights;
  auto directional = light<DirectionalLight>(false);
  Lights list = {directional};
  lights.setup(list);
  const int64_t version = lights.state.version;
  const auto lightsList = lights.state.directional;
  directional->intensity = 3;
  directional->position.set(4, 5, 6);
  lights.setup(list);
  // Values changed but counts did not, so the version and the list object both stay, refreshed in
  // place with green 3 × π.
  EXPECT_EQ(lights.state.version, version);
  EXPECT_EQ(lights.state.directional, lightsList);
  EXPECT_NEAR((*lights.state.directional)[0].record()->get("color").color()->g, 3 * kPi, 1e-12);
  directional->castShadow = true;
  // A new shadow caster changes the shadow counts, and with them the version.
  lights.setup(list);
  EXPECT_NE(lights.state.version, version);
}

TEST(WebGLLightsTest, SpotConeAndViewSpaceValues) {
  WebGLLights lights;
  auto spot = std::make_shared<SpotLight>(0xffffff);
  spot->angle = kPi / 3;
  spot->penumbra = 0;
  spot->position.set(0, 10, 0);
  spot->updateMatrixWorld(true);
  spot->target->updateMatrixWorld(true);
  Lights list = {spot};
  lights.setup(list);
  const auto record = (*lights.state.spot)[0].record();
  // An angle of π/3 gives coneCos = cos(π/3) = 0.5; with penumbra 0 the penumbra cosine equals it.
  EXPECT_NEAR(record->get("coneCos").asDouble(), 0.5, 1e-12);
  EXPECT_NEAR(record->get("penumbraCos").asDouble(), 0.5, 1e-12);
  EXPECT_EQ(record->get("distance").asDouble(), 0);

  PerspectiveCamera camera;
  camera.position.set(0, 0, 5);
  camera.updateMatrixWorld(true);
  // A camera at z = 5 with no rotation shifts view space by −5 in z, so the light at (0, 10, 0)
  // lands at (0, 10, −5) and its direction comes out along +y.
  lights.setupView(list, camera);
  const Vector3& position = *record->get("position").vector3();
  EXPECT_NEAR(position.x, 0, 1e-6);
  EXPECT_NEAR(position.y, 10, 1e-6);
  EXPECT_NEAR(position.z, -5, 1e-6);
  const Vector3& direction = *record->get("direction").vector3();
  EXPECT_NEAR(direction.y, 1, 1e-6);
}

TEST(WebGLLightsTest, AnUnknownLightTypeThrowsItsMessage) {
  WebGLLights lights;
  auto base = light<AmbientLight>();
  base->type = "Light";
  Lights list = {base};
  try {
    lights.setup(list);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    // A type setup does not handle throws runtime_error whose message names the type.
    EXPECT_STREQ(error.what(), " WebGLLigts type: Light is not support ..... ");
  }
}

}  // namespace
}  // namespace terravox::engine
