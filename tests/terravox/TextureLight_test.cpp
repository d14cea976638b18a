/*
 * Tests Texture's opacity helpers and fades and Light's night-only and flickering lights, all
 * driven by GameWorld's clock and scripted random numbers. A fade runs from opacity 0 on a hidden
 * object, shows it and ends at opacity 1. The Lights fixture installs a Light::clock that reads
 * GameWorld time and counts its readings. Light::update then sets visibility and intensity from
 * Time::hour and the randoms of each frame.
 */
#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "terravox/Light.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {
namespace {

std::shared_ptr<engine::Mesh> meshWithOpacity(double opacity) {
  auto material = std::make_shared<engine::MeshBasicMaterial>();
  material->opacity = opacity;
  return std::make_shared<engine::Mesh>(nullptr, material);
}

TEST(TextureFades, AHiddenObjectFadesInFromZero) {
  terravox_test::GameWorld world;
  auto group = std::make_shared<engine::Group>();
  group->add(meshWithOpacity(0.3));
  group->add(meshWithOpacity(0.6));
  // For children with opacities 0.3 and 0.6 the answer is 0.6, and a group without meshes answers
  // 1.
  EXPECT_EQ(Texture::getOpacity(*group), 0.6);
  EXPECT_EQ(Texture::getOpacity(*std::make_shared<engine::Group>()), 1.0);

  group->visible = false;
  // The group is hidden before the 2 s fade, so the fade starts from 0: at 1 s it is visible with
  // opacity 0.5 on every child.
  Texture::opacityLerp(group, 2);
  world.advance(1000);
  Texture::update();
  EXPECT_TRUE(group->visible);
  for (const auto& child : group->children()) EXPECT_DOUBLE_EQ(child->material.single()->opacity, 0.5);
  world.advance(1000);
  Texture::update();
  EXPECT_TRUE(Texture::lerpOpacityObjects().empty());
  for (const auto& child : group->children()) {
    // At the end every child has opacity 1, its material stays transparent and the group has left
    // the fade list.
    EXPECT_EQ(child->material.single()->opacity, 1);
    EXPECT_TRUE(child->material.single()->transparent);
  }
}

TEST(TextureFades, InitialOpacityIsRecordedOnce) {
  terravox_test::GameWorld world;
  platform::Console::Capture capture;
  auto table = meshWithOpacity(0.4);
  table->extra.set("configname", "table");
  Texture::getInitialOpacity(*table);
  table->material.single()->opacity = 0.9;
  // The second call finds the value already recorded and keeps 0.4 instead of the new 0.9, and
  // "get init" is printed only once.
  Texture::getInitialOpacity(*table);
  EXPECT_EQ(ObjectExtra::getNumber(*table, "lerpinitialopacityfirst"), 0.4);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"get init"});
}

class Lights : public ::testing::Test {
 protected:
  Lights() {
    // Counts every reading for the test on how often the clock is read.
    Light::clock = std::make_shared<engine::Clock>([this] {
      ++clockReadings;
      return world.now();
    });
  }

  std::shared_ptr<engine::PointLight> light(double intensity) {
    auto point = std::make_shared<engine::PointLight>(0xffffff);
    point->intensity = intensity;
    return point;
  }

  // Runs frames of 16 ms with random numbers at both ends of their range.
  void runFrames(const std::shared_ptr<engine::PointLight>& watched, double low, double high) {
    for (int frame = 0; frame < 200; ++frame) {
      // Every third frame the first random is 0 and the others 0.999, so the flicker meets both
      // ends of its range.
      world.scriptRandoms({frame % 3 == 0 ? 0.0 : 0.999, 0.999, 0.0, 0.5});
      world.advance(16);
      Light::update();
      ASSERT_GE(watched->intensity, low - 1e-12);
      ASSERT_LE(watched->intensity, high + 1e-12);
    }
  }

  terravox_test::GameWorld world;
  int clockReadings = 0;
};

TEST_F(Lights, NothingChangesWithoutAClock) {
  auto candle = light(2);
  Light::addNightOnly(candle);
  // With no clock, an update at noon leaves a night-only light lit at its full intensity.
  Light::clock.reset();
  Time::hour = 12;
  Light::update();
  EXPECT_EQ(candle->intensity, 2);
  EXPECT_TRUE(candle->visible);
}

TEST_F(Lights, NightOnlyLightsFollowTheSun) {
  auto lantern = light(2);
  auto flame = light(1);
  Light::addNightOnly(lantern);
  Light::addNightOnly(flame);
  Light::addFlicker(flame);
  Time::hour = 12;
  // At noon the night-only lights are hidden and both, flickering or not, record an intensity of
  // 0; at midnight the lantern is visible again at its full 2.
  Light::update();
  EXPECT_FALSE(lantern->visible);
  EXPECT_EQ(ObjectExtra::getNumber(*lantern, "currentintensity"), 0.0);
  EXPECT_EQ(ObjectExtra::getNumber(*flame, "currentintensity"), 0.0);
  Time::hour = 0;
  Light::update();
  EXPECT_TRUE(lantern->visible);
  EXPECT_EQ(lantern->intensity, 2);
}

TEST_F(Lights, FlickerStaysWithinAQuarterOfItsIntensity) {
  auto flame = light(1.2);
  Light::addFlicker(flame);
  Light::clock->getDelta();
  // For intensity 1.2, a quarter is 0.3, so the bounds are 0.9 and 1.5.
  runFrames(flame, 0.9, 1.5);

  Light::reset();
  Light::clock = std::make_shared<engine::Clock>([this] { return world.now(); });
  auto lamp = light(1);
  Light::addNightOnly(lamp);
  Light::addFlicker(lamp);
  // Brightness 0.5: 5 + 0.5 x 5.5.
  Time::hour = 7.75;
  // At brightness 0.5 the lamp's intensity is 0.5, and its quarter of 0.125 gives bounds of 0.375
  // and 0.625.
  runFrames(lamp, 0.375, 0.625);
}

TEST_F(Lights, TheClockIsReadOncePerVisibleFlickeringLightThatIsLit) {
  auto lit = light(1);
  auto hidden = light(1);
  auto dark = light(0);
  for (const auto& point : {lit, hidden, dark}) Light::addFlicker(point);
  // Of the three flickering lights, only lit is visible with an intensity above 0, and it alone
  // reads the clock.
  hidden->visible = false;
  world.scriptRandoms({0.5, 0.5, 0.5});
  const int before = clockReadings;
  Light::update();
  EXPECT_EQ(clockReadings - before, 1);
}

}  // namespace
}  // namespace terravox
