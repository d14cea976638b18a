// Object pools built from small configuration files: which places hold copies as the player walks, when an
// update works at all, the distance limit, and how place entries become pools.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "support/TempFolder.h"
#include "terravox/Config.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"

namespace terravox {
namespace {

using Pointer = Config::Pointer;

class PoolsTest : public terravox_test::WorldTest {
 protected:
  PoolsTest() { terravox_test::installStandIns(calls); }

  // Loads the text as the configuration file and builds its pools.
  void buildPools(const std::string& text) {
    terravox_test::TempFolder folder;
    folder.write("assets/config.json", text);
    const auto pack = platform::AssetBundle::shared();
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));
    auto loaded = settled(Config::loadconfig());
    platform::AssetBundle::setShared(pack);
    ASSERT_FALSE(loaded.hasError());
    ASSERT_FALSE(settled(Config::createPoolObjects(scene)).hasError());
  }

  // A configuration with one plane definition "post" and one pool group of these places.
  static std::string onePool(int poolsize, double maxdistance, const std::string& places) {
    return R"({"objects": [{"name": "post", "object": [{"type": "plane", "texture": "p.png", "width": 1, "height": 1}]}],
      "positions": {"poolpositions": [{"poolsize": )" +
           std::to_string(poolsize) + R"(, "maxdistance": )" + platform::formatDouble(maxdistance) +
           R"(, "positions": [)" + places + "]}]}}";
  }

  static std::string place(double x, double y) {
    return R"({"name": "post", "p": [)" + platform::formatDouble(x) + ", " + platform::formatDouble(y) + "]}";
  }

  // World x and y of every visible copy, as "x,y".
  std::set<std::string> shown() const {
    std::set<std::string> places;
    for (const auto& copy : scene->children()) {
      if (!copy->visible) continue;
      const engine::Vector3 at = Space::localToWorldObj(*copy);
      places.insert(platform::formatDouble(at.x) + "," + platform::formatDouble(at.y));
    }
    return places;
  }

  terravox_test::PictureCalls calls;
  Pointer scene = std::make_shared<engine::Group>();
};

TEST_F(PoolsTest, CopiesStandAtTheNearestPlacesByTheSumOfAxisDistances) {
  // From (0, 0): (6, 6) is nearer in a straight line (8.5) than (0, 10) or (10, 0), but farther by the sum (12).
  std::string places;
  const double spots[][2] = {{6, 6},  {0, 10}, {10, 0}, {-9, 0}, {0, -11}, {7, 8},
                             {20, 0}, {0, 30}, {-8, -8}, {40, 40}};
  for (const auto& spot : spots) places += (places.empty() ? "" : ", ") + place(spot[0], spot[1]);
  buildPools(onePool(3, 0, places));
  ASSERT_EQ(Config::poolObjects.size(), 1u);
  ASSERT_EQ(scene->children().size(), 3u);
  EXPECT_TRUE(shown().empty()) << "copies are hidden until placed";

  Config::showPoolsObjects(0, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"-9.0,0.0", "0.0,10.0", "10.0,0.0"}));
  for (const auto& copy : scene->children()) EXPECT_TRUE(ObjectExtra::isTrue(*copy, ObjectExtra::hasPosition));

  // Moves of at most 1 unit along each axis change nothing; more than 1 along one axis does.
  Config::showPoolsObjects(-0.9, 0.9);
  EXPECT_EQ(Config::lastpoolx, 0.0);
  Config::showPoolsObjects(1.1, 0);
  EXPECT_EQ(Config::lastpoolx, 1.1);
  Config::showPoolsObjects(std::nan(""), 0);
  EXPECT_EQ(Config::lastpoolx, 1.1) << "not a position";

  // Walking east: the copy at (-9, 0) jumps to (20, 0) in the same update and stays visible.
  Config::showPoolsObjects(12, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"6.0,6.0", "10.0,0.0", "20.0,0.0"}));
  EXPECT_EQ(scene->children().size(), 3u) << "copies are moved, never made anew";
}

TEST_F(PoolsTest, BetweenFullSortsOnlyTheFrontIsReordered) {
  // Nine places for three copies (not fewer than 3 x 3), so moves of up to 5 units re-order only the front three.
  std::string places = place(0, 0) + ", " + place(4, 0) + ", " + place(-4, 0) + ", " + place(9, 0);
  for (int i = 0; i < 5; ++i) places += ", " + place(100 + 10 * i, 100);
  buildPools(onePool(3, 0, places));
  Config::showPoolsObjects(0, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"0.0,0.0", "4.0,0.0", "-4.0,0.0"}));
  // At x 5 the place at 9 is nearer than the one at -4, but lies behind the front until the next full sort.
  Config::showPoolsObjects(5, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"0.0,0.0", "4.0,0.0", "-4.0,0.0"}));
  EXPECT_EQ(Config::poolObjects.front()->lastsortx, 0.0);
  Config::showPoolsObjects(6.2, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"0.0,0.0", "4.0,0.0", "9.0,0.0"}));
  EXPECT_EQ(Config::poolObjects.front()->lastsortx, 6.2);
}

TEST_F(PoolsTest, TheDistanceLimitFreezesThePool) {
  buildPools(onePool(1, 50, place(60, 0) + ", " + place(0, 0)));
  Config::showPoolsObjects(0, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"0.0,0.0"}));
  // Nearest place 60 away, at or beyond the limit: the copy stays where it stood.
  Config::showPoolsObjects(120, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"0.0,0.0"}));
  // Within the limit again.
  Config::showPoolsObjects(100, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"60.0,0.0"}));

  // A pool never placed stays hidden while out of reach; with no limit (0) it is placed from anywhere.
  Config::reset();
  scene->clear();
  buildPools(onePool(1, 50, place(60, 0)));
  Config::showPoolsObjects(0, 0);
  EXPECT_TRUE(shown().empty());
  Config::reset();
  scene->clear();
  buildPools(onePool(1, 0, place(600, 0)));
  Config::showPoolsObjects(0, 0);
  EXPECT_EQ(shown(), (std::set<std::string>{"600.0,0.0"}));
}

TEST_F(PoolsTest, HowPlaceEntriesBecomePools) {
  world.scriptRandoms({0.1, 0.9});
  buildPools(R"({"objects": [
      {"name": "post", "object": [{"type": "plane", "texture": "p.png", "width": 1, "height": 1}]},
      {"name": "rock", "object": [{"type": "plane", "texture": "r.png", "width": 1, "height": 1}]},
      {"name": "brand", "object": [{"type": "fire"}]},
      {"name": "nothing", "object": [{"type": "plane", "texture": "n.png", "width": 1, "height": 1, "ignore": true}]}],
    "positions": {"poolpositions": [
      {"poolsize": 3, "maxdistance": 0, "positions": [
        {"name": "post", "p": [0, 0]}, {"name": "post", "p": [5, 5, 0.5], "n": 2, "rx": 1},
        {"name": "rock", "p": [1, 1]}, {"name": "rock", "p": [2, 2], "ignore": true},
        {"name": "brand", "p": [3, 3]}, {"name": "nothing", "p": [4, 4]}]},
      {"poolsize": 3, "maxdistance": 9, "positions": [{"name": "post", "p": [8, 8]}]},
      {"poolsize": 2, "maxdistance": 0, "positions": [{"name": "post", "p": [9, 9]}]}]}})");
  // Pools are kept per name and size; the first group's maxdistance stays.
  ASSERT_EQ(Config::poolObjects.size(), 3u);
  const auto& post3 = *Config::poolObjects[0];
  const auto& post2 = *Config::poolObjects[1];
  const auto& rock = *Config::poolObjects[2];
  EXPECT_EQ(post3.name, "post");
  EXPECT_EQ(post3.poolsize, 3);
  EXPECT_EQ(post3.maxdistance, 0.0);
  ASSERT_EQ(post3.positions.size(), 4u) << "\"n\" 2 makes two places";
  EXPECT_NE(post3.positions[1]->position.x, post3.positions[2]->position.x) << "each with its own jitter";
  EXPECT_EQ(post3.positions[1]->position.z, 0.5);
  EXPECT_EQ(post2.poolsize, 2);
  EXPECT_EQ(rock.positions.size(), 1u);
  EXPECT_EQ(rock.objects.size(), 3u);
  EXPECT_EQ(scene->children().size(), 3u + 2u + 3u) << "fire and empty pools are skipped";

  // The rock pool has one place for three copies: one shows, two stay hidden.
  Config::showPoolsObjects(0, 0);
  int shownRocks = 0;
  for (const auto& copy : rock.objects) shownRocks += copy->visible ? 1 : 0;
  EXPECT_EQ(shownRocks, 1);
}

TEST_F(PoolsTest, SkippedPoolsSaySo) {
  platform::Console::Capture lines;
  buildPools(R"({"objects": [
      {"name": "brand", "object": [{"type": "fire"}, {"type": "plane", "texture": "p.png", "width": 1, "height": 1}]},
      {"name": "ghost", "object": []}],
    "positions": {"poolpositions": [{"poolsize": 1, "maxdistance": 0, "positions": [
      {"name": "brand", "p": [0, 0]}, {"name": "ghost", "p": [0, 0]}]}]}})");
  EXPECT_TRUE(Config::poolObjects.empty());
  EXPECT_TRUE(scene->children().empty());
  const std::string text = lines.text();
  EXPECT_NE(text.find("pool positionbrand"), std::string::npos);
  EXPECT_NE(text.find("pool brand starts with a fire, skipped"), std::string::npos);
  EXPECT_NE(text.find("pool ghost has no part to copy, skipped"), std::string::npos);
}

}  // namespace
}  // namespace terravox
