// The time of day: the hour's wrap, the sun's brightness, the ambient grey, the sun's place and the sky's view of
// it, the clock's pace, and hours that are not numbers.
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "terravox/Time.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {
namespace {

std::vector<double> components(const engine::Vector3& v) {
  return {v.x, v.y, v.z};
}

class TimeTest : public ::testing::Test {
 protected:
  // The sun, the sky and the ambient light as the world assembly hands them over.
  void initWorld() {
    sun->visible = false;
    Time::init(sun, sky, ambient);
  }

  terravox_test::GameWorld world;
  std::shared_ptr<engine::Mesh> sun = std::make_shared<engine::Mesh>();
  std::shared_ptr<engine::ShaderMaterial> sky = std::make_shared<engine::ShaderMaterial>();
  std::shared_ptr<engine::AmbientLight> ambient = std::make_shared<engine::AmbientLight>(0x666666);
};

TEST_F(TimeTest, AnyHourWrapsIntoOneDay) {
  struct Case {
    double given;
    double hour;
  };
  const std::vector<Case> cases{
      {25, 1},
      {-1, 23},
      {24, 0},
      {-24, 0},
      {47.5, 23.5},
      {0, 0},
      {23.75, 23.75},
      // So small below midnight that adding a day rounds to 24 itself: still midnight, never 24.
      {-1e-20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Time::setTime(c.given);
    EXPECT_DOUBLE_EQ(Time::hour, c.hour);
    EXPECT_GE(Time::hour, 0);
    EXPECT_LT(Time::hour, 24);
  }
}

TEST_F(TimeTest, TheSunRisesFromFiveToHalfPastTenAndSetsFromHalfPastSixToHalfPastNine) {
  struct Case {
    double hour;
    double brightness;
  };
  const std::vector<Case> cases{{4.99, 0}, {5, 0},    {7.75, 0.5}, {10.5, 1}, {12, 1},
                                {18.5, 1}, {20, 0.5}, {21.5, 0},   {23, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    EXPECT_NEAR(Time::getSunBrightness(c.hour), c.brightness, 1e-12);
  }
}

TEST_F(TimeTest, TheAmbientLightIsGreyByTheSunsBrightness) {
  initWorld();
  struct Case {
    double hour;
    double grey;
  };
  const std::vector<Case> cases{{0, 0.4}, {3, 0.4}, {7.75, 0.7}, {12, 1.0}, {20, 0.7}, {22, 0.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    Time::setTime(c.hour);
    EXPECT_NEAR(ambient->color->r, c.grey, 1e-12);
    EXPECT_NEAR(ambient->color->g, c.grey, 1e-12);
    EXPECT_NEAR(ambient->color->b, c.grey, 1e-12);
  }
}

TEST_F(TimeTest, TheSunStandsHighestAtNoonOnTheHorizonAtSevenAndEightAndLowestAtMidnight) {
  initWorld();
  // The sun keeps one azimuth of -0.8 pi; its height follows the hour.
  const double x = 400000 * std::cos(-0.8 * std::numbers::pi);
  const double top = -400000 * std::sin(-0.8 * std::numbers::pi);
  EXPECT_NEAR(top, 235114.1, 0.1);
  struct Case {
    double hour;
    double y;
  };
  const std::vector<Case> cases{{12, top}, {7, 0}, {20, 0}, {0, -top}, {23.999999, -top}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    Time::setTime(c.hour);
    EXPECT_NEAR(sun->position.x, x, 1e-6);
    EXPECT_NEAR(sun->position.y, c.y, 0.01);
    EXPECT_NEAR(sun->position.length(), 400000, 1e-6);
  }
  EXPECT_TRUE(sun->visible);
  // The sun climbs for five hours and sinks for eight: half-way up at 9.5 mirrors half-way down at 16.
  Time::setTime(9.5);
  const engine::Vector3 morning = sun->position;
  Time::setTime(16);
  EXPECT_NEAR(sun->position.y, morning.y, 1e-6);
  EXPECT_NEAR(sun->position.z, -morning.z, 1e-6);
}

TEST_F(TimeTest, TheSkyReadsTheSunsOwnPosition) {
  initWorld();
  Time::setTime(12);
  const auto shared = sky->uniforms->at("sunPosition").value().vector3();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared.get(), &sun->position);
  // A later move of the sun reaches the sky without another call.
  sun->position.set(1, 2, 3);
  EXPECT_EQ(sky->uniforms->at("sunPosition").value().vector3()->y, 2);

  // An entry the material already has is kept, so the programs sharing it see the new value.
  const auto entry = sky->uniforms->get("sunPosition");
  Time::setTime(20);
  EXPECT_EQ(sky->uniforms->get("sunPosition"), entry);
  EXPECT_NEAR(entry->value().vector3()->y, 0, 0.01);
}

TEST_F(TimeTest, BeforeInitOnlyTheHourIsStored) {
  const auto colour = ambient->color;
  Time::init(nullptr, nullptr, ambient);
  Time::setTime(2);
  EXPECT_EQ(Time::hour, 2);
  EXPECT_EQ(ambient->color, colour);
  EXPECT_NEAR(ambient->color->r, 0.4, 1e-3);

  Time::reset();
  Time::setTime(12);
  EXPECT_EQ(components(sun->position), (std::vector<double>{0, 0, 0}));
  EXPECT_FALSE(sky->uniforms->contains("sunPosition"));
}

TEST_F(TimeTest, AFrameMovesTheHourByTheLengthOfTheDay) {
  initWorld();
  Time::realhoursperday = 1.0;
  Time::setTime(10);
  Time::update(0.04);
  EXPECT_NEAR(Time::hour, 10 + 0.04 * 24 / 3600, 1e-12);
  EXPECT_DOUBLE_EQ(Time::realSecondsToGameSeconds(1), 24);

  // A day of two real hours runs half as fast.
  Time::realhoursperday = 2.0;
  Time::setTime(10);
  Time::update(0.04);
  EXPECT_NEAR(Time::hour, 10 + 0.04 * 12 / 3600, 1e-12);

  // Past midnight the hour starts again at 0, and the sun follows the frame.
  Time::realhoursperday = 1.0;
  Time::setTime(24 - 0.01 * 24 / 3600);
  Time::update(0.04);
  EXPECT_NEAR(Time::hour, 0.03 * 24 / 3600, 1e-9);
  EXPECT_NEAR(sun->position.y, -235114.1, 1);

  // A stopped clock moves neither the hour nor any game time.
  for (const double stopped : {0.0, -1.0}) {
    SCOPED_TRACE(stopped);
    Time::realhoursperday = stopped;
    Time::setTime(10);
    Time::update(0.04);
    EXPECT_EQ(Time::hour, 10);
    EXPECT_EQ(Time::realSecondsToGameSeconds(0.04), 0);
  }
}

TEST_F(TimeTest, AnHourThatIsNotANumberPrintsOneLineAndChangesNothing) {
  initWorld();
  Time::setTime(12);
  const engine::Vector3 noon = sun->position;
  const auto colour = ambient->color;
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const double value : values) {
    SCOPED_TRACE(value);
    platform::Console::Capture capture;
    Time::setTime(value);
    Time::update(value);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_NE(capture.lines()[0].find("not a finite number"), std::string::npos);
    EXPECT_EQ(Time::hour, 12);
    EXPECT_EQ(components(sun->position), components(noon));
    EXPECT_EQ(ambient->color, colour);
  }
}

}  // namespace
}  // namespace terravox
