// The market quarter as the world start places it: its rooms and their triggers, the register of strikable
// characters, the rat's random spot, what stays shown from afar, the shop torch's flame and light, and the
// templates later districts copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/world/World.h"
#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/FireEffect.h"
#include "terravox/Light.h"
#include "terravox/Room.h"
#include "terravox/Space.h"
#include "terravox/Updateables.h"
#include "terravox/engine/lights/Light.h"

namespace kelvara3d {
namespace {

using terravox_test::TownFixture;
using Pointer = MarketQuarter::Pointer;

// The beach stable and the market quarter, with every random number `value` (so the rat's pick is known).
TownFixture::Options marketOptions(double value) {
  // Designated initializers have to follow the declaration order of Options' fields. This asks for
  // two districts and 20000 copies of `value` as the random supply, with no sounds and an empty
  // store.
  return {.districts = 2, .randoms = std::vector<double>(20000, value), .sounds = {}, .store = {}};
}

// Keeps, in their logged order, the console lines that contain the lowercase substring "failed".
// An empty result means nothing logged a failure.
std::vector<std::string> failures(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

// The world point of a node: scene (x, -z).
std::pair<double, double> worldPlace(const terravox::engine::Object3D& node) {
  // Scene z runs opposite to world y, so y is negated, and the scene height is dropped. For
  // example, a node at scene (390.08, h, -247.31) is at world (390.08, 247.31).
  return {node.position.x, -node.position.z};
}

// Puts the player at world (x, y) and runs the distance-trigger pass once, without drawing a frame.
void standAt(TownFixture& town, double x, double y) {
  // The camera stands in for the player, so it is set `cameraoffset` above the surface at (x, y).
  terravox::Space::worldToLocalSurfaceObj(town.state->camera, x, y, terravox::Camera::cameraoffset);
  // The world matrix is refreshed first, so the trigger pass reads the new position rather than
  // the one from before the move.
  town.state->camera->updateMatrixWorld();
  terravox::BaseObject::update();
}

bool inside(const Pointer& object) {
  // An object without a distance trigger counts as outside, so callers never dereference a missing
  // trigger.
  const auto trigger = terravox::BaseObject::getDistanceTrigger(*object);
  return trigger && trigger->inside;
}

class MarketQuarterTest : public ::testing::Test {
 protected:
  // The shared town is released only after the whole suite has run, so tests in this suite see the
  // changes earlier tests left, such as the player's last position.
  static void TearDownTestSuite() { TownFixture::release(); }
  TownFixture& town = TownFixture::shared(marketOptions(0.5));
  // This dereferences without a check, so it relies on the quarter having been placed, which the
  // first test asserts.
  MarketQuarter& quarter() { return *town.state->world->marketQuarter; }
};

TEST_F(MarketQuarterTest, TheQuarterIsPlacedWithoutAFailure) {
  ASSERT_NE(town.state->world->marketQuarter, nullptr);
  // Comparing with an empty vector, instead of testing `empty()`, makes a failure print every
  // offending line.
  EXPECT_EQ(failures(town.consoleLines()), std::vector<std::string>{});
}

// Every room of the quarter: where it stands, and a point inside its trigger where no other room of the town
// reaches.
struct RoomCase {
  const char* name;
  // A pointer to member lets one table row name which MarketQuarter field holds its room. The test
  // reads it through `quarter().*row.room`.
  Pointer MarketQuarter::*room;
  double x;
  double y;
};

const RoomCase kRooms[] = {
    {"bank", &MarketQuarter::bankRoom, 375.4, 254.8},
    {"courtyard", &MarketQuarter::courtyardRoom, 373.936, 267.67},
    {"gaming room", &MarketQuarter::gamingRoom, 364.31, 247.71},
    {"bottle shop", &MarketQuarter::bottleShopRoom, 375.64, 267.14},
    {"brewery", &MarketQuarter::breweryRoom, 373.351, 241.526},
    {"butcher", &MarketQuarter::butcherRoom, 389.52, 245.9},
    {"exercise yard", &MarketQuarter::exerciseYardRoom, 365.82, 279.45},
    {"chapel", &MarketQuarter::chapelRoom, 374.846, 272.103},
    {"hardware store", &MarketQuarter::hardwareRoom, 380.48, 258.71},
    {"knights' lodging", &MarketQuarter::lodgingRoom, 383.968, 251.565},
    {"old lady's home", &MarketQuarter::oldLadyRoom, 396.51, 240.98},
    {"Leanne's home", &MarketQuarter::leanneRoom, 399.82, 233.65},
    {"Jeremy's home", &MarketQuarter::jeremyRoom, 396.61, 302.11},
    {"trading store", &MarketQuarter::tradingRoom, 384.037, 286.318},
};

TEST_F(MarketQuarterTest, FourteenRoomsEachTriggerAtTheirOwnPoint) {
  std::vector<Pointer> distinct;
  for (const RoomCase& row : kRooms) {
    SCOPED_TRACE(row.name);
    // The room is read from the quarter through the row's member pointer.
    const Pointer room = quarter().*row.room;
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->parent(), town.state->scene.get());
    // `value_or(-1)` turns a room with no stored point into a failed comparison instead of an
    // exception.
    EXPECT_DOUBLE_EQ(terravox::Room::getX(*room).value_or(-1), row.x);
    EXPECT_DOUBLE_EQ(terravox::Room::getY(*room).value_or(-1), row.y);
    // Standing on the room's own point must put the player inside its trigger.
    standAt(town, row.x, row.y);
    EXPECT_TRUE(inside(room));
    // Only pointers not seen before are kept. So fourteen rows give fourteen entries only if no
    // two fields share a room.
    if (std::find(distinct.begin(), distinct.end(), room) == distinct.end()) distinct.push_back(room);
  }
  EXPECT_EQ(distinct.size(), 14u);
}

TEST_F(MarketQuarterTest, TheButchersRoomIsItsRectangleNotASquareAroundItsPoint) {
  const Pointer butcher = quarter().butcherRoom;
  struct Case {
    double x;
    double y;
    bool inside;
  };
  // The left and lower edges are in, the right edge out, and the upper edge in (rooms count y up to their top).
  const Case cases[] = {{389.0, 246.0, true}, {391.2, 246.0, false}, {391.19, 246.0, true},
                        {390.0, 248.1, true}, {390.0, 248.2, false}, {390.0, 244.25, true}};
  for (const Case& c : cases) {
    // `testing::Message` labels each failure with the point it was checked at.
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    standAt(town, c.x, c.y);
    EXPECT_EQ(inside(butcher), c.inside);
  }
}

TEST_F(MarketQuarterTest, TheQuartersCharactersFollowTheStablesInTheRegisterInBuildingOrder) {
  const MarketQuarter& q = quarter();
  // The order here is the order the register must hold after the stable's entries.
  const std::vector<Pointer> expected{q.bankManager, q.beggar,         q.dealer2,  q.citizen62, q.bottleShopOwner,
                                      q.brewer,      q.butcher,        q.rat,      q.prisoner,  q.prisoner2,
                                      q.guard,       q.prayingCitizen, q.storeman, q.oldLady,   q.leanne,
                                      q.jeremy,      q.sarah,          q.storeman2};
  const auto& npcs = town.state->npcs;
  // The beach stable registers seven first.
  ASSERT_EQ(npcs.size(), 7 + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(expected[i], nullptr);
    EXPECT_EQ(npcs[7 + i], expected[i]);
  }
}

TEST_F(MarketQuarterTest, ObjectsSetWithoutAHideDistanceAreNeverHiddenByDistance) {
  const MarketQuarter& q = quarter();
  const auto& hidden = terravox::Space::hideObjects();
  // An object counts as hidable by distance only if it appears in the space's hide list.
  const auto listed = [&hidden](const Pointer& object) {
    return std::find(hidden.begin(), hidden.end(), object) != hidden.end();
  };
  for (const auto& [name, object] :
       std::vector<std::pair<const char*, Pointer>>{{"barrel", q.barrel},
                                                    {"chapel light", q.chapelLight},
                                                    {"bread", q.bread},
                                                    {"bed", q.bed},
                                                    {"trading counter", q.tradingCounter}}) {
    SCOPED_TRACE(name);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(listed(object));
  }
  for (const auto& [name, object] : std::vector<std::pair<const char*, Pointer>>{
           {"hardware counter", q.hardwareCounter}, {"butcher's counter", q.butcherCounter}, {"rat", q.rat}}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(listed(object));
  }
  // Fifty units away, after the hiding pass has run (on every tenth update), the fixed objects still show and the
  // others do not.
  standAt(town, 384.14 - 50, 285.03 - 10);
  // Ten updates ensure the every-tenth hiding pass runs at least once, wherever its count stands.
  for (int update = 0; update < 10; ++update) terravox::Space::update();
  EXPECT_TRUE(q.tradingCounter->visible);
  EXPECT_TRUE(q.bed->visible);
  EXPECT_FALSE(q.hardwareCounter->visible);
}

TEST_F(MarketQuarterTest, TheShopTorchCarriesOneFireInTheUpdateListAndOneLight) {
  const MarketQuarter& q = quarter();
  ASSERT_NE(q.shopTorch, nullptr);
  ASSERT_NE(q.torchFire, nullptr);
  EXPECT_EQ(q.torchFire->mesh()->parent(), q.shopTorch.get());
  const auto& updateables = terravox::Updateables::updateables();
  // Counting, rather than merely finding, shows the fire was added to the update list exactly
  // once.
  EXPECT_EQ(std::count(updateables.begin(), updateables.end(), q.torchFire), 1);
  int lights = 0;
  // `traverse` visits the torch and all its descendants. The `dynamic_cast` counts only engine
  // Light nodes among them.
  q.shopTorch->traverse([&lights](terravox::engine::Object3D& node) {
    if (dynamic_cast<terravox::engine::Light*>(&node) != nullptr) ++lights;
  });
  EXPECT_EQ(lights, 1);
  EXPECT_EQ(q.torchLight->parent(), q.shopTorch.get());
  // The static flicker clock must be the very object the state holds.
  EXPECT_EQ(terravox::Light::clock, town.state->clock);
  const auto& flickers = terravox::Light::lightFlickers();
  EXPECT_NE(std::find(flickers.begin(), flickers.end(), q.torchLight), flickers.end());
}

TEST_F(MarketQuarterTest, TheTemplatesLaterDistrictsCopyAreKeptUnderTheirAssetPaths) {
  const MarketQuarter& q = quarter();
  // The templates map is keyed by asset path.
  const auto& templates = town.state->world->templates;
  const std::vector<std::pair<std::string, Pointer>> expected{{"assets/actors/citizen5.glb", q.prayingCitizen},
                                                              {"assets/actors/knight.glb", q.guard},
                                                              {"assets/actors/citizen2.glb", q.exerciseTemplate},
                                                              {"assets/actors/citizen4.glb", q.beggar},
                                                              {"assets/actors/citizen42.jpg", q.ratWatcher},
                                                              {"assets/actors/citizen.glb", q.brewer},
                                                              {"assets/actors/citizenf2.glb", q.oldLady},
                                                              {"assets/actors/storeman.glb", q.storeman},
                                                              {"assets/models/torch.glb", q.shopTorch},
                                                              {"assets/models/bottle.glb", q.shopBottle},
                                                              {"assets/textures/candle.png", q.candle}};
  for (const auto& [key, object] : expected) {
    SCOPED_TRACE(key);
    const auto found = templates.find(key);
    ASSERT_NE(found, templates.end());
    // Each key must hold the exact object, not just an equal copy.
    EXPECT_EQ(found->second, object);
  }
  // For these paths only presence is checked, not which object is stored.
  for (const char* key : {"assets/models/meat.glb", "assets/textures/coatarms.png", "assets/models/banner.glb",
                          "assets/textures/lady.jpg", "assets/textures/deadparrot.png"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(templates.contains(key));
  }
  // The exercise template is never in the scene.
  EXPECT_EQ(q.exerciseTemplate->parent(), nullptr);
}

// The rat's one deciding random picks its spot, a third of the range each.
struct RatCase {
  double random;
  double x;
  double y;
};

// Headings compared on the circle.
double headingGap(double a, double b) {
  // `fmod` of the absolute difference lies in [0, 360), and taking the smaller of it and its
  // complement gives the shorter arc. For example, 350 and 10 give a gap of 340, so the result is
  // 20.
  const double gap = std::fmod(std::fabs(a - b), 360.0);
  return std::min(gap, 360.0 - gap);
}

void expectRatAt(TownFixture& town, const RatCase& c) {
  // The rat is read from the town passed in, so this works for both the shared town and a
  // parameter's own town.
  const Pointer rat = town.state->world->marketQuarter->rat;
  ASSERT_NE(rat, nullptr);
  const auto [x, y] = worldPlace(*rat);
  EXPECT_NEAR(x, c.x, 1e-9);
  EXPECT_NEAR(y, c.y, 1e-9);
  // The heading must be the deciding random times 360: 0.5 gives 180 and 0.99 gives 356.4.
  // Comparing on the circle treats 0 and 360 as the same heading.
  EXPECT_NEAR(headingGap(terravox::Space::getObjTurn(*rat), c.random * 360), 0, 1e-6);
}

TEST_F(MarketQuarterTest, TheRatsDecidingRandomAtOneHalfPutsItOnItsSecondSpot) {
  // This runs on the suite's shared town, whose randoms are all 0.5.
  expectRatAt(town, {0.5, 390.08, 247.31});
}

class RatSpotTest : public ::testing::TestWithParam<RatCase> {};

TEST_P(RatSpotTest, TheDecidingRandomPutsTheRatOnItsSpot) {
  // Each parameter builds and starts a separate town with its own constant randoms. `start()` must
  // run before the quarter can be read.
  TownFixture town(marketOptions(GetParam().random));
  town.start();
  expectRatAt(town, GetParam());
}

// Together with the 0.5 case above, these values 0, 0.5 and 0.99 fall in different thirds of [0,
// 1), so all three spots are covered.
INSTANTIATE_TEST_SUITE_P(ThreeSpots, RatSpotTest,
                         ::testing::Values(RatCase{0.0, 389.76, 245.18}, RatCase{0.99, 389.45, 246.78}));

}  // namespace
}  // namespace kelvara3d
