/*
 * Tests the angle, distance and step helpers of Math and its random draws. Bearings follow the
 * compass: north is +y at 0 and east is +x at 90. A GameWorld can script the draws that
 * Math::random and Math::randInt return. Math::reset brings back the real generator, and
 * Math::seed makes the draws repeat.
 */
#include "terravox/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "support/GameWorld.h"

namespace terravox {
namespace {

using engine::Vector3;

TEST(Math, AnglesFollowTheCompass) {
  struct Case {
    const char* what;
    double actual, expected;
  };
  // angleDifference is first minus second, wrapped by whole turns: 10 - 350 = -340 becomes 20, and
  // 540 becomes 180, yet -180 stays -180, so both ends of the half turn occur.
  const Case cases[] = {
      {"standardAngle(-90)", Math::standardAngle(-90.0), 270},
      {"standardAngle(720.5)", Math::standardAngle(720.5), 0.5},
      {"standardAngle(372)", Math::standardAngle(372.0), 12},
      {"angleDifference(10, 350)", Math::angleDifference(10, 350), 20},
      {"angleDifference(350, 10)", Math::angleDifference(350, 10), -20},
      {"angleDifference(540, 0)", Math::angleDifference(540, 0), 180},
      {"angleDifference(-180, 0)", Math::angleDifference(-180, 0), -180},
      {"north", Math::getAngleBetweenPoints(Vector3(0, 0), Vector3(0, 1)), 0},
      {"east", Math::getAngleBetweenPoints(Vector3(0, 0), Vector3(1, 0)), 90},
      {"south", Math::getAngleBetweenPoints(Vector3(0, 0), Vector3(0, -1)), 180},
      {"west", Math::getAngleBetweenPoints(Vector3(0, 0), Vector3(-1, 0)), 270},
      {"south-west", Math::getAngleBetweenPoints(Vector3(0, 0), Vector3(-1, -1)), 225},
      {"the same point", Math::getAngleBetweenPoints(Vector3(3, 4), Vector3(3, 4)), 90},
      {"distance ignores height", Math::vectorDistance(Vector3(0, 0, 5), Vector3(3, 4, -7)), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.actual, c.expected, 1e-12);
  }
  // The integer overload wraps the same way as the double one.
  EXPECT_EQ(Math::standardAngle(int64_t{-90}), 270);
  // A heading of 90 points east, so a step of 2 from the origin moves along x only.
  const engine::Vector2 east = Math::vectorMoveFoward(0, 0, 90, 2);
  EXPECT_DOUBLE_EQ(east.x, 2);
  // The cosine of 90 degrees is not exactly zero in floating point, hence a tolerance.
  EXPECT_NEAR(east.y, 0, 1e-15);
}

TEST(Math, ScriptedRandomsReplaceTheGenerator) {
  terravox_test::GameWorld world;
  world.scriptRandoms({0.25, 0.999, 0.5});
  EXPECT_EQ(Math::random(), 0.25);
  // randInt scales the scripted value: floor(0.999 * 10) = 9, and floor(0.5 * 4) = 2.
  EXPECT_EQ(Math::randInt(10), 9);
  EXPECT_EQ(Math::randInt(4), 2);
  // Three scripted values were used, so a fourth draw has nothing left and throws.
  EXPECT_THROW(Math::random(), std::logic_error);
  EXPECT_THROW(Math::randInt(0), std::invalid_argument);
  Math::reset();
  for (int i = 0; i < 100; ++i) {
    const double value = Math::random();
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 1);
    const int64_t pick = Math::randInt(3);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 3);
  }
}

// Seeding drops the scripted 0.25, so the first draw comes from the seeded generator.
TEST(Math, ASeedRepeatsTheDrawsAndEndsAScriptedSequence) {
  terravox_test::GameWorld world;
  world.scriptRandoms({0.25});
  Math::seed(1522);
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) first.push_back(Math::random());
  EXPECT_NE(first.front(), 0.25);
  Math::seed(1522);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Math::random(), first[static_cast<size_t>(i)]) << i;
  Math::seed(1523);
  EXPECT_NE(Math::random(), first.front());
}

}  // namespace
}  // namespace terravox
