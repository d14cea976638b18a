// The scenery loader on a flat generated island with the asset pack's grass, tree and rock: the clones, their
// places, hiding distances, headings and tint, a second world beside the first, a missing model and a world closed
// while the scenery still loads.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/TerrainTestSupport.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {
namespace {

using terravox::Space;
using terravox::engine::Object3D;

// A page state with a world of its own over a flat island covering the whole map at height 1.
struct Island {
  Island() : state(Kelvara3DPage::createState()) {
    state->scene = std::make_shared<terravox::engine::Scene>();
    state->camera = std::make_shared<terravox::engine::PerspectiveCamera>(60, 1.6, 0.04, 4000);
    terravox::Camera::init(state->camera, 160, 100);
    auto terrain = std::make_shared<terravox::engine::Group>();
    terrain->add(terravox_test::flatPiece("surface", 1, 0, 700, -700, 0));
    state->scene->add(terrain);
    Space::init(terrain, state->scene);
    state->world = std::make_shared<World>();
  }
  // The scene's nodes other than the terrain.
  std::vector<std::shared_ptr<Object3D>> scenery() const {
    std::vector<std::shared_ptr<Object3D>> nodes(state->scene->children().begin() + 1, state->scene->children().end());
    return nodes;
  }
  std::shared_ptr<StateKelvara3D> state;
};

class SceneryTest : public ::testing::Test {
 protected:
  // Runs the loader of the island's world to its end (the models decode on worker threads).
  void load(Island& island) {
    auto loading = island.state->hotload();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loading.isReady() && std::chrono::steady_clock::now() < deadline) {
      if (game.loop.runUntilIdle() == 0) std::this_thread::yield();
    }
    ASSERT_TRUE(loading.isReady());
    loading.get();
  }

  static double hidingDistance(const Object3D& node) {
    return terravox::ObjectExtra::getNumber(node, terravox::ObjectExtra::cameraDist).value_or(-1);
  }

  terravox_test::GameWorld game;
};

TEST_F(SceneryTest, ThirtyNineClonesStandAtTheirPointsWithTheirKindsHidingDistance) {
  Island island;
  platform::Console::Capture console;
  load(island);
  const auto nodes = island.scenery();
  ASSERT_EQ(nodes.size(), 39u) << console.text();
  ASSERT_EQ(Space::hideObjects().size(), 39u);
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Space::hideObjects()[i], nodes[i]);
    EXPECT_EQ(hidingDistance(*nodes[i]), i < 14 ? 8 : i < 32 ? 25 : 8);
    // On the ground, at height 0 above it.
    EXPECT_DOUBLE_EQ(nodes[i]->position.y, 1);
  }
  // The first of each kind, at its point: world (x, y) is scene (x, -y).
  EXPECT_DOUBLE_EQ(nodes[0]->position.x, 467.15);
  EXPECT_DOUBLE_EQ(nodes[0]->position.z, -354.6);
  EXPECT_DOUBLE_EQ(nodes[14]->position.x, 470.51);
  EXPECT_DOUBLE_EQ(nodes[14]->position.z, -349.06);
  EXPECT_DOUBLE_EQ(nodes[32]->position.x, 471.86);
  EXPECT_DOUBLE_EQ(nodes[32]->position.z, -353.02);
  EXPECT_EQ(nodes[14]->scale.x, 0.015);
  EXPECT_EQ(nodes[32]->scale.x, 0.007);
  // Every tree's meshes glow a dark grey.
  int treeMeshes = 0;
  for (size_t i = 14; i < 32; ++i) {
    nodes[i]->traverse([&](Object3D& node) {
      if (!node.material.single()) return;
      ++treeMeshes;
      ASSERT_NE(node.material.single()->emissive, nullptr);
      EXPECT_EQ(node.material.single()->emissive->getHex(), 0x222222);
    });
  }
  EXPECT_GT(treeMeshes, 0);
  EXPECT_EQ(console.lines().at(0), "hotload");
}

TEST_F(SceneryTest, EachRockTakesItsOwnRandomHeading) {
  game.scriptRandoms({0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  Island island;
  load(island);
  const auto nodes = island.scenery();
  ASSERT_EQ(nodes.size(), 39u);
  for (size_t rock = 0; rock < 7; ++rock) {
    SCOPED_TRACE(rock);
    EXPECT_NEAR(Space::getObjTurn(*nodes[32 + rock]), 36.0 * static_cast<double>(rock), 1e-6);
  }
}

TEST_F(SceneryTest, TwoWorldsStartedOneAfterTheOtherEachHoldTheWholeScenery) {
  Island first;
  load(first);
  first.state->world->close();
  Island second;
  load(second);
  EXPECT_EQ(first.scenery().size(), 39u);
  EXPECT_EQ(second.scenery().size(), 39u);
  ASSERT_EQ(Space::hideObjects().size(), 39u);
}

TEST_F(SceneryTest, AWorldClosedWhileTheSceneryLoadsGetsNoMore) {
  Island island;
  auto loading = island.state->hotload();
  island.state->world->close();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!loading.isReady() && std::chrono::steady_clock::now() < deadline) {
    if (game.loop.runUntilIdle() == 0) std::this_thread::yield();
  }
  ASSERT_TRUE(loading.isReady());
  EXPECT_TRUE(island.scenery().empty());
  EXPECT_TRUE(Space::hideObjects().empty());
}

TEST_F(SceneryTest, AMissingTreeModelIsReportedAndTheRocksStillLoad) {
  // A pack holding the grass and the rock only.
  terravox_test::TempFolder pack;
  const auto full = platform::AssetBundle::shared();
  for (const char* file : {"assets/textures/grass2.png", "assets/models/rock.glb"}) {
    pack.write(file, full->load(file));
  }
  platform::AssetBundle::setShared(std::make_shared<platform::AssetBundle>(pack.path()));
  Island island;
  platform::Console::Capture console;
  load(island);
  platform::AssetBundle::setShared(nullptr);

  EXPECT_EQ(island.scenery().size(), 21u);
  int reports = 0;
  for (const auto& line : console.lines()) {
    if (line.rfind("start-up step scenery (trees) failed: ", 0) == 0 && line.find("tree2.glb") != std::string::npos) {
      ++reports;
    }
  }
  EXPECT_EQ(reports, 1) << console.text();
}

}  // namespace
}  // namespace kelvara3d
