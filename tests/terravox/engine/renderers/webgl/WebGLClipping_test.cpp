/*
 * Tests WebGLClipping, which puts global clipping planes into a shared uniform list of four
 * numbers a plane, moved into the camera's view space. init sets the planes and returns whether
 * clipping code must run. beginShadows and endShadows bracket a shadow pass with no clipping.
 * setState is given a material, which it registers in WebGLProperties. The uniform list is kept
 * when fewer planes follow.
 */
#include "terravox/engine/renderers/webgl/WebGLClipping.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"

namespace terravox::engine {
namespace {

Plane plane(double x, double y, double z, double constant) {
  Plane result;
  result.setComponents(x, y, z, constant);
  return result;
}

// Flattens the uniform's list into plain numbers, giving an empty vector when the uniform holds no
// list.
std::vector<double> numbers(const WebGLClipping& clipping) {
  std::vector<double> values;
  if (const auto list = clipping.uniform->value().list()) {
    for (const UniformValue& value : *list) values.push_back(value.asDouble());
  }
  return values;
}

class ClippingTest : public ::testing::Test {
 protected:
  WebGLProperties properties;
  WebGLClipping clipping{properties};
  Camera camera;
  const std::vector<Plane> one = {plane(0, 1, 0, -2)};
};

TEST_F(ClippingTest, OnePlaneThroughAnIdentityCameraKeepsItsEquation) {
  EXPECT_TRUE(clipping.init(one, camera));
  EXPECT_EQ(numbers(clipping), (std::vector<double>{0, 1, 0, -2}));
  EXPECT_EQ(clipping.uniform->needsUpdate, true);
  EXPECT_EQ(clipping.numPlanes, 1);
  EXPECT_EQ(clipping.numIntersection, 0);
}

TEST_F(ClippingTest, PlanesMoveIntoViewSpace) {
  // A camera one unit up and turned a quarter round y: world y = 2 is view y = 1, and the normal stays up.
  camera.position.set(0, 1, 0);
  // A quarter turn about y carries the world x normal onto the view z axis, so plane (1, 0, 0, 0)
  // comes out as (0, 0, 1, 0).
  camera.rotation.setY(1.5707963267948966);
  camera.updateMatrixWorld(true);
  const std::vector<Plane> planes = {plane(0, 1, 0, -2), plane(1, 0, 0, 0)};
  clipping.init(planes, camera);
  const std::vector<double> values = numbers(clipping);
  const std::vector<double> expected = {0, 1, 0, -1, 0, 0, 1, 0};
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-12) << i;
}

TEST_F(ClippingTest, RemovedPlanesRunTheClippingCodeOneFrameMore) {
  clipping.init(one, camera);
  // Going from one plane to none still returns true once so the shaders can drop clipping; later
  // calls with no planes return false.
  EXPECT_TRUE(clipping.init({}, camera));
  EXPECT_EQ(clipping.numPlanes, 0);
  EXPECT_FALSE(clipping.init({}, camera));
  EXPECT_FALSE(clipping.init({}, camera));
}

TEST_F(ClippingTest, TheShadowPassClipsNothing) {
  clipping.init(one, camera);
  // The shadow pass reports zero planes but leaves the uniform values in place, so endShadows can
  // restore the count of 1.
  clipping.beginShadows();
  EXPECT_EQ(clipping.numPlanes, 0);
  MeshBasicMaterial material;
  clipping.setState(material, camera, false);
  EXPECT_EQ(clipping.numPlanes, 0);
  EXPECT_EQ(numbers(clipping), (std::vector<double>{0, 1, 0, -2}));
  clipping.endShadows();
  EXPECT_EQ(clipping.numPlanes, 1);
  // A material's own planes are never applied.
  material.clippingPlanes = std::vector<Plane>{plane(1, 0, 0, 0), plane(0, 0, 1, 0)};
  material.clipIntersection = true;
  // The material's two planes and its clipIntersection flag change neither the count, the
  // intersection count nor the uniform values, though the material is added to properties.
  clipping.setState(material, camera, true);
  EXPECT_EQ(clipping.numPlanes, 1);
  EXPECT_EQ(clipping.numIntersection, 0);
  EXPECT_EQ(numbers(clipping), (std::vector<double>{0, 1, 0, -2}));
  EXPECT_TRUE(properties.has(material));
}

TEST_F(ClippingTest, FewerPlanesReuseTheLongerList) {
  const std::vector<Plane> three = {plane(1, 0, 0, 1), plane(0, 1, 0, 2), plane(0, 0, 1, 3)};
  clipping.init(three, camera);
  const auto list = clipping.uniform->value().list();
  const std::vector<Plane> two = {plane(0, 0, 1, 5), plane(1, 0, 0, 6)};
  clipping.init(two, camera);
  // The same list object is kept and only its first 8 numbers are rewritten, so the third plane's
  // (0, 0, 1, 3) stays at the end while numPlanes reports 2.
  EXPECT_EQ(clipping.uniform->value().list(), list);
  EXPECT_EQ(numbers(clipping), (std::vector<double>{0, 0, 1, 5, 1, 0, 0, 6, 0, 0, 1, 3}));
  EXPECT_EQ(clipping.numPlanes, 2);
}

}  // namespace
}  // namespace terravox::engine
