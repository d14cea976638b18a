// The game page's world start on the headless plug-in with the asset pack: the steps in order, the player's place
// and speed, the default room, the scenery, restarts, and a start that goes on past a missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/world/World.h"
#include "support/TownFixture.h"
#include "terravox/Camera.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using terravox_test::TownFixture;

// Whether `expected` appear in `lines` in this order (other lines may come between).
::testing::AssertionResult inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const auto& line : lines) {
    if (next < expected.size() && line.rfind(expected[next], 0) == 0) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return ::testing::AssertionFailure() << "missing \"" << expected[next] << "\" in order, in:\n" << text;
}

std::vector<std::string> failures(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

class FirstStartTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  TownFixture& town = TownFixture::shared();
};

TEST_F(FirstStartTest, TheStepsRunInOrderWithoutAFailureAndEndWithThePlayer) {
  const auto lines = town.consoleLines();
  EXPECT_TRUE(
      inOrder(lines, {"create scene", "create sky", "create maps", "create music", "init time", "load terrain",
                      "loading terrain materials", "loaded terrain materials", "load terrain detail", "create cloud",
                      "init weather", "hotload", "load config", "Using default position", "set me", "time to load"}));
  EXPECT_EQ(failures(lines), std::vector<std::string>{});
}

TEST_F(FirstStartTest, ThePlayerStandsAtTheDefaultPlaceOnTheGroundFacingHeading100) {
  const auto& camera = *town.state->camera;
  EXPECT_DOUBLE_EQ(camera.position.x, 379.08);
  EXPECT_DOUBLE_EQ(-camera.position.z, 338.82);
  const double ground = terravox::Space::worldIntersectSurface(379.08, 338.82);
  EXPECT_NEAR(camera.position.y, ground + 0.35, 1e-9);
  EXPECT_EQ(terravox::Camera::turn, 100);
  EXPECT_TRUE(town.state->world->firstStart);
  EXPECT_EQ(terravox::You::speed, 12);
  EXPECT_EQ(terravox::You::speedfactor, 0.5);
  EXPECT_EQ(town.state->defaultspeed, 12);
  EXPECT_TRUE(town.state->loaded);
  EXPECT_EQ(town.state->weaponIcon, "icons/fist.png");
  ASSERT_NE(town.state->me, nullptr);
  EXPECT_EQ(town.state->me->parent(), town.state->camera.get());
}

TEST_F(FirstStartTest, TheTerrainMeshesShareThreeDetailLayers) {
  const World& world = *town.state->world;
  std::vector<const terravox::engine::Material*> layers;
  world.terrain->traverse([&](terravox::engine::Object3D& node) {
    if (node.material.isList()) layers.push_back(node.material.list().at(1).get());
  });
  ASSERT_FALSE(layers.empty());
  for (const auto* layer : layers) {
    EXPECT_TRUE(layer == world.aerialLayer.get() || layer == world.mapLayer.get() || layer == world.beachLayer.get());
  }
}

}  // namespace
}  // namespace kelvara3d
