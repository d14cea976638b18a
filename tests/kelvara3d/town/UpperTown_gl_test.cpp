// The upper town and the acropolis as the world start places them: the page's characters, the acropolis torch's one
// flame and light, and the relics that a later start gives back to the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

  // The shared world with the upper town placed (the job knight comes last).
  static TownFixture& placed() {
    TownFixture& town = TownFixture::shared();
    if (!town.state->jobknight) placeUpperTown(town);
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

// The world start places the upper town on what the districts before it made.
TEST(UpperTownWorldStartTest, PlacesTheUpperTownOnTheEarlierDistrictsTemplates) {
  TownFixture::Options options;
  options.districts = 5;
  TownFixture town(options);
  town.start();
  for (const std::string& line : town.consoleLines()) {
    EXPECT_FALSE(line.starts_with("start-up step town upper town failed")) << line;
  }
  ASSERT_TRUE(town.state->jobknight);
  EXPECT_EQ(town.state->jobknight->parent(), town.state->scene.get());
  const Pointer torch = nearest(town, 432.6, 272.96, [](const Pointer& node) { return node->extra.contains("value"); });
  ASSERT_TRUE(torch);
  int lights = 0;
  torch->traverse([&](terravox::engine::Object3D& node) {
    if (dynamic_cast<terravox::engine::Light*>(&node)) ++lights;
  });
  EXPECT_EQ(lights, 1);
  // The order card is handed over in the beach district's armour shop.
  // (Out of the stable's room first: leaving a room re-enters the room around it.)
  town.walkTo(384.26, 266.5);
  town.advance(0.5);
  town.walkTo(384.26, 264.9);
  EXPECT_TRUE(kelvara3d::ArmourOrderJob::isArmourShopRoom(terravox::You::room));
}

// Runs last in the suite: it takes the shared world's relics, then starts a new world on what was saved.
TEST_F(UpperTownTest, TakenRelicsAreCarriedAgainAtTheNextStartButTheOpiumAndTheBottleAreNot) {
  TownFixture& town = placed();
  struct Item {
    const char* name;
    double x, y;
    bool kept;
  };
  const Item items[] = {{"opium", 394.04, 295.84, false}, {"flute", 439.6, 280.35, true},
                        {"torch", 432.6, 272.96, true},   {"dagger", 431.16, 275.86, true},
                        {"book", 430.3, 275.35, true},    {"rosary", 430.6, 276.0, true},
                        {"bottle", 430.59, 276.81, false}};
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    const Pointer object = nearest(town, item.x, item.y, [&](const Pointer& node) {
      const platform::Value* name = node->extra.find("namevalue");
      return name && name->isString() && name->asString() == item.name;
    });
    ASSERT_TRUE(object);
    terravox::BaseObject::getTouchTrigger(*object)->triggermenu(platform::Value());
    ASSERT_FALSE(town.state->inventoryNames.empty());
    EXPECT_EQ(town.state->inventoryNames.back(), item.name);
  }
  ASSERT_FALSE(town.state->inventoryButtons.empty());
  EXPECT_EQ(town.state->inventoryButtons.back()->iconpath, "icons/bottle.png");
  const auto& names = town.state->inventoryNames;
  const auto rosary = std::find(names.begin(), names.end(), "rosary") - names.begin();
  EXPECT_EQ(town.state->inventoryButtons[rosary]->iconpath, "assets/textures/rosary.png");

  TownFixture::Options next;
  for (const Item& item : items) {
    if (auto value = town.store->get(item.name)) next.store.emplace_back(item.name, *value);
  }
  TownFixture::release();
  TownFixture again(next);
  again.start();
  placeUpperTown(again);
  EXPECT_EQ(again.state->inventoryNames, (std::vector<std::string>{"flute", "torch", "dagger", "book", "rosary"}));
}

}  // namespace
}  // namespace kelvara3d_test
