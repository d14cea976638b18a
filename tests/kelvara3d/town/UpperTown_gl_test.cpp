// The upper town and the acropolis as the world start places them: the page's characters, the acropolis torch's one
// flame and light, and the relics that a later start gives back to the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UpperTownWorld.h"
#include "kelvara3d/InventoryButton.h"
#include "platform/KeyValueStore.h"
#include "terravox/TouchTrigger.h"
#include "terravox/Updateables.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/materials/ShaderMaterial.h"

namespace kelvara3d_test {
namespace {

using terravox_test::TownFixture;

class UpperTownTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }

  static TownFixture& placed() {
    static bool done = false;
    TownFixture& town = TownFixture::shared();
    if (!done) {
      done = true;
      placeUpperTown(town);
    }
    return town;
  }
};

// The node under the scene that sits nearest the world point (x, y), among those that `keep` accepts.
Pointer nearest(TownFixture& town, double x, double y, const std::function<bool(const Pointer&)>& keep) {
  Pointer best;
  double distance = 1e9;
  for (const Pointer& node : town.state->scene->children()) {
    if (!keep(node)) continue;
    const auto [nx, ny] = placeOf(*node);
    const double d = std::hypot(nx - x, ny - y);
    if (d < distance) {
      distance = d;
      best = node;
    }
  }
  return distance < 0.01 ? best : nullptr;
}

TEST_F(UpperTownTest, PlacesThePagesCharactersAndNothingFails) {
  TownFixture& town = placed();
  for (const std::string& line : town.consoleLines()) EXPECT_EQ(line.find("failed"), std::string::npos) << line;
  auto& state = *town.state;
  ASSERT_TRUE(state.trixie && state.knight22 && state.postulant && state.jobknight && state.roomQuartersdoorway);
  const auto [x, y] = placeOf(*state.jobknight);
  EXPECT_NEAR(x, 430.53, 1e-4);
  EXPECT_NEAR(y, 278.81, 1e-4);
  EXPECT_NEAR(terravox::Space::getObjTurn(*state.jobknight), 225, 1e-6);
  EXPECT_EQ(state.jobknight->parent(), state.scene.get());
  // The job knight is the last of the strikable characters the upper town registers.
  ASSERT_FALSE(state.npcs.empty());
  EXPECT_EQ(state.npcs.back(), state.jobknight);
}

TEST_F(UpperTownTest, TheAcropolisTorchCarriesOneFlameInTheUpdateListAndOneLight) {
  TownFixture& town = placed();
  const Pointer torch = nearest(town, 432.6, 272.96, [](const Pointer& node) { return node->extra.contains("value"); });
  ASSERT_TRUE(torch);
  std::vector<terravox::engine::Object3D*> flames;
  int lights = 0;
  torch->traverse([&](terravox::engine::Object3D& node) {
    if (dynamic_cast<terravox::engine::Light*>(&node)) ++lights;
    const auto& material = node.material.single();
    if (material && dynamic_cast<terravox::engine::ShaderMaterial*>(material.get())) flames.push_back(&node);
  });
  EXPECT_EQ(lights, 1);
  ASSERT_EQ(flames.size(), 1u);
  int updated = 0;
  for (const auto& item : terravox::Updateables::updateables()) {
    auto fire = std::dynamic_pointer_cast<terravox::FireEffect>(item);
    if (fire && fire->mesh().get() == flames.front()) ++updated;
  }
  EXPECT_EQ(updated, 1);
}

}  // namespace
}  // namespace kelvara3d_test
