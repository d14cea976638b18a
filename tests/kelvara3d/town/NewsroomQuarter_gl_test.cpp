// The newsroom quarter as it stands after the world start: Simon where the saved story flags put him, the rooms and
// characters the later districts and scripts rely on, the newsroom's message planes, and the prisoners left out of
// the strikable register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/town/NewsroomTown.h"
#include "kelvara3d/town/SpyHunt.h"
#include "kelvara3d/town/Town.h"
#include "terravox/Space.h"

namespace kelvara3d::town_test {
namespace {

std::vector<std::string> failures(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(NewsroomQuarterSlotTest, TheQuarterAndTheHideoutFillTheirSlotsAfterTheMarketAndTheUpperTown) {
  std::vector<std::string> names;
  for (const auto& district : Town::districts()) names.push_back(district.name);
  const auto position = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_EQ(position("newsroom quarter"), position("market quarter") + 1);
  EXPECT_GT(position("bandit's hideout"), position("upper town"));
  EXPECT_LT(position("bandit's hideout"), position("coast"));
}

// Simon's place follows the saved flags: his desk, the beach, or one unit north of the bandit.
TEST(SimonPlacementTest, TheSavedFlagsChooseHisPlaceTriggerAndLine) {
  struct Row {
    const char* name;
    bool newsroomSeen;
    bool beachSeen;
    double x;
    double y;
    double height;
    double trigger;
    const char* line;
  };
  const std::vector<Row> rows{
      {"newsroom", false, false, 378.16, 281.39, -0.022, 1, "put jounalist2 in newsroom"},
      {"beach", true, false, 468.37, 349.54, 0, 3, "put jounalist2 at beach"},
      {"bandit", true, true, NAN, NAN, 0, 8, "put jounalist2 at bandit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewsroomTown town(
        withStore({{"journalist2newsroomseen", row.newsroomSeen}, {"journalist2beachseen", row.beachSeen}}));
    // Joining the bandit waits a second.
    town.town.advance(1.5);
    const Pointer simon = town.state().journalist2;
    ASSERT_TRUE(simon);
    double x = row.x;
    double y = row.y;
    if (std::isnan(x)) {
      ASSERT_TRUE(town.state().bandit);
      x = NewsroomTown::at(town.state().bandit).x;
      y = NewsroomTown::at(town.state().bandit).y + 1;
    }
    const auto p = NewsroomTown::at(simon);
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, terravox::Space::worldIntersectSurface(x, y) + row.height, 1e-6);
    EXPECT_NEAR(terravox::Space::getObjTurn(*simon), 180, 1e-9);
    EXPECT_EQ(NewsroomTown::triggerSize(simon), row.trigger);
    EXPECT_EQ(town.printed(row.line), 1u);
    EXPECT_EQ(town.state().journalist2board->visible, row.newsroomSeen);
    EXPECT_EQ(failures(town.town.consoleLines()), std::vector<std::string>{});
  }
}

using NewsroomTownTest = NewsroomSharedTest;

// Placed by the world start after the districts that make its templates, the quarter uses theirs and builds every
// place, and leaves its own for the districts after it.
TEST_F(NewsroomTownTest, StandsOnTheEarlierTemplatesLeavesItsOwnAndRegistersNoPrisoner) {
  // What the start printed, not what earlier tests on the shared town added since.
  const auto& lines = town.startConsole;
  EXPECT_EQ(failures(lines), std::vector<std::string>{});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "put jounalist2 in newsroom"), 1);
  const auto& templates = town.state().world->templates;
  for (const char* key : {"assets/actors/citizenf4.glb", "assets/models/bag.glb", "assets/models/sword.glb",
                          "assets/actors/citizen25.jpg"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(templates.contains(key));
  }
  ASSERT_TRUE(town.state().guard2);
  ASSERT_TRUE(templates.contains("assets/models/sword.glb"));
  EXPECT_EQ(terravox::Actor::getWielding(*town.state().guard2), templates.at("assets/models/sword.glb"));
  // The two prisoners stand in the cell, but no registered character stands there.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{369.86, 280.405}, {369.61, 279.98}}) {
    EXPECT_TRUE(town.nodeAt(x, y));
    for (const auto& npc : town.state().npcs) {
      const auto p = NewsroomTown::at(npc);
      EXPECT_GT(std::hypot(p.x - x, p.y - y), 0.05);
    }
  }
  const Pointer child = town.npc("child");
  ASSERT_TRUE(child);
  EXPECT_DOUBLE_EQ(child->scale.x, 0.0036);
}

TEST_F(NewsroomTownTest, TheMessagePlaneStaysHiddenWhileItsBackRoomCopyShowsNearby) {
  const Pointer message = town.nodeAt(378.89, 281.27);
  const Pointer copy = town.nodeAt(375.33, 280.57);
  ASSERT_TRUE(message);
  ASSERT_TRUE(copy);
  town.stand(373.0, 279.0);
  town.town.advance(1);
  EXPECT_TRUE(copy->visible);
  EXPECT_FALSE(message->visible);
  town.stand(365.0, 265.0);
  town.town.advance(1);
  EXPECT_FALSE(copy->visible);
}

TEST_F(NewsroomTownTest, EachEntryIntoTheNewsroomDrawsWhetherTheMessageShows) {
  const Pointer message = town.nodeAt(378.89, 281.27);
  ASSERT_TRUE(message);
  for (const double draw : {0.14, 0.15, 0.0, 0.5}) {
    SCOPED_TRACE(draw);
    town.stand(373.0, 279.0);
    // Every draw of the entry's frame gives the same number; the frames after it draw from the generator again
    // (the weather draws a few numbers every frame).
    town.town.game.scriptRandoms(std::vector<double>(40, draw));
    town.town.walkTo(379.2, 281.9);
    terravox::Math::reset();
    town.town.advance(0.46);
    EXPECT_EQ(message->visible, draw < 0.15);
  }
  EXPECT_GE(town.printedStart("in newsroom "), 4u);
}

}  // namespace
}  // namespace kelvara3d::town_test
