// The town's buildings around its people, on the whole started town: no character stands in a wall or shut in a
// walled block without a way out to the open sky, and no wall stands between a shop's sign and its seller. The
// game layer's own wall and roof probes tell walls and roofs apart from the open.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/BeachScripts.h"
#include "kelvara3d/town/BeachStable.h"
#include "kelvara3d/town/CoastWorld.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/town/TavernsQuarter.h"
#include "kelvara3d/town/Town.h"
#include "kelvara3d/town/WeaponsShop.h"
#include "kelvara3d/world/World.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"
#include "terravox/engine/math/Vector3.h"

namespace kelvara3d {
namespace {

using terravox::Space;
using terravox::engine::Vector3;
using terravox_test::TownFixture;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// How far from a character's feet the probes run: about the middle of a person's body.
constexpr double bodyHeight = 0.2;
// Half a person's width: a wall nearer than this to the standing point cuts through the body.
constexpr double bodyRadius = 0.1;
// The step and the reach of the search for a way out.
constexpr double searchStep = 0.25;
constexpr int searchReach = 24;

// Scene-space place of a node.
Vector3 sceneAt(const terravox::engine::Object3D& node) {
  Vector3 at;
  at.setFromMatrixPosition(node.matrixWorld);
  return at;
}

// The distance from `from` along the horizontal scene direction (dx, dz) to the nearest wall, or -1 when none.
double wallAlong(const Vector3& from, double dx, double dz) {
  // The wall probe casts from its first point away from its second.
  return Space::wallIntersectDistance(from.x, from.y, from.z, from.x - dx, from.y, from.z - dz);
}

bool wallWithin(const Vector3& from, double dx, double dz, double distance) {
  const double hit = wallAlong(from, dx, dz);
  return hit >= 0 && hit < distance;
}

bool roofAbove(const Vector3& at) { return Space::roofInteresectDistance(at.x, at.y, at.z) >= 0; }

// The nearest wall around the point, over sixteen horizontal directions (-1 when none is hit).
double nearestWall(const Vector3& at) {
  double nearest = -1;
  for (int i = 0; i < 16; ++i) {
    const double angle = i * std::numbers::pi / 8;
    const double hit = wallAlong(at, std::cos(angle), std::sin(angle));
    if (hit >= 0 && (nearest < 0 || hit < nearest)) nearest = hit;
  }
  return nearest;
}

// Whether a walk in steps along the four axes, never through a wall, gets from the point to a place without a roof
// above it within the search's reach.
bool wayOut(const Vector3& start) {
  std::set<std::pair<int, int>> seen{{0, 0}};
  std::queue<std::pair<int, int>> next;
  next.push({0, 0});
  const std::array<std::pair<int, int>, 4> steps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  while (!next.empty()) {
    const auto [i, j] = next.front();
    next.pop();
    const Vector3 at(start.x + i * searchStep, start.y, start.z + j * searchStep);
    if (!roofAbove(at)) return true;
    for (const auto& [di, dj] : steps) {
      const std::pair<int, int> to{i + di, j + dj};
      if (std::abs(to.first) > searchReach || std::abs(to.second) > searchReach || seen.count(to)) continue;
      if (wallWithin(at, di, dj, searchStep + 1e-6)) continue;
      seen.insert(to);
      next.push(to);
    }
  }
  return false;
}

class TownBuildingsTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  static TownFixture& town() {
    TownFixture::Options options;
    options.districts = Town::districts().size();
    options.sounds = coast_test::coastSounds();
    return TownFixture::shared(options);
  }
};

// The characters in the scene: every listed actor placed in it and every character the page registers.
std::vector<Pointer> charactersInScene(StateKelvara3D& state) {
  std::vector<Pointer> found;
  std::set<const terravox::engine::Object3D*> known;
  auto add = [&](const Pointer& node) {
    const terravox::engine::Object3D* top = node.get();
    while (top->parent() != nullptr) top = top->parent();
    if (top != state.scene.get() || !known.insert(node.get()).second) return;
    found.push_back(node);
  };
  for (const Pointer& actor : terravox::Actor::actorlist()) add(actor);
  for (const Pointer& npc : state.npcs) add(npc);
  return found;
}

TEST_F(TownBuildingsTest, NoCharacterStandsInAWallOrShutInsideABuilding) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  state.scene->updateMatrixWorld();
  const std::vector<Pointer> characters = charactersInScene(state);
  ASSERT_GT(characters.size(), 50u);
  for (const Pointer& character : characters) {
    Vector3 at = sceneAt(*character);
    at.y += bodyHeight;
    const Vector3 world = Space::localToWorld(at.x, at.y, at.z);
    SCOPED_TRACE(terravox::Mob::getName(*character) + " at " + std::to_string(world.x) + ", " +
                 std::to_string(world.y));
    const double wall = nearestWall(at);
    EXPECT_TRUE(wall < 0 || wall >= bodyRadius) << "a wall " << wall << " away";
    EXPECT_TRUE(wayOut(at)) << "walled in";
  }
}

// Each shop's sign or counter and its seller: the player who sees the sign sees who sells.
TEST_F(TownBuildingsTest, NoWallStandsBetweenAShopsSignAndItsSeller) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  const MarketQuarter& market = *state.world->marketQuarter;
  const platform::Value* beach = state.world->scripts.find(BeachStable::beachScriptsKey);
  ASSERT_NE(beach, nullptr);
  const std::vector<std::pair<std::string, std::shared_ptr<Shop>>> shops{
      {"bottle shop", market.bottleShop},
      {"butcher", market.butcherShop},
      {"hardware store", market.hardwareStore},
      {"trading store", market.tradingStore},
      {"armour shop", beach->asObject<BeachScripts>()->armourShop},
      {"weapons shop", TavernsQuarter::of(*state.world)->weaponsShop->shop},
  };
  state.scene->updateMatrixWorld();
  for (const auto& [name, shop] : shops) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shop && shop->counter() && shop->keeper());
    const Vector3 sign = TownFixture::boundsCentre(*shop->counter());
    Vector3 seller = sceneAt(*shop->keeper());
    seller.y += bodyHeight;
    const double length = sign.distanceTo(seller);
    const double hit = Space::wallIntersectDistance(sign.x, sign.y, sign.z, 2 * sign.x - seller.x,
                                                    2 * sign.y - seller.y, 2 * sign.z - seller.z);
    EXPECT_TRUE(hit < 0 || hit > length) << "a wall " << hit << " from the sign, the seller " << length;
  }
}

}  // namespace
}  // namespace kelvara3d
