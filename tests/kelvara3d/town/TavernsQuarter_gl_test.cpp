// The taverns quarter placed by the world start on the districts before it: every step placed from their
// templates, the forge fire burning in the update list, the dishes waiting hidden, and the knight2 actor left as a
// template for the districts after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TavernsTown.h"
#include "kelvara3d/town/Taverns.h"
#include "kelvara3d/town/WeaponsShop.h"
#include "terravox/Space.h"
#include "terravox/Updateables.h"

namespace kelvara3d::tavern_test {
namespace {

TEST(QuarterOnTheWorldStartTest, TheWorldStartPlacesEveryStepOnTheEarlierDistrictsTemplates) {
  TownFixture& town = tavernTown();
  std::vector<std::string> failed;
  for (const auto& line : town.consoleLines()) {
    if (line.find("failed") != std::string::npos) failed.push_back(line);
  }
  EXPECT_EQ(failed, std::vector<std::string>{});

  const World& world = *town.state->world;
  const auto quarter = TavernsQuarter::of(world);
  ASSERT_NE(quarter, nullptr);
  EXPECT_NE(quarter->weaponsShop->battleaxe, nullptr);
  EXPECT_EQ(world.templates.at("assets/actors/knight2.glb"), quarter->knight);

  const auto& updated = terravox::Updateables::updateables();
  EXPECT_NE(std::find(updated.begin(), updated.end(), quarter->forgeFire), updated.end());
  EXPECT_NE(quarter->forgeFire->mesh()->parent(), nullptr);

  const Taverns& taverns = *quarter->taverns;
  for (const Taverns::Tavern* tavern : {&taverns.shepherdsBaah, &taverns.smellyBottle}) {
    EXPECT_FALSE(tavern->soupBowl->visible);
    EXPECT_FALSE(tavern->cheese->visible);
  }
  const auto& facing = terravox::Space::faceObjects();
  EXPECT_NE(std::find_if(
                facing.begin(), facing.end(),
                [&](const auto& pair) { return pair.first == taverns.barmaid && pair.second == town.state->camera; }),
            facing.end());
}

}  // namespace
}  // namespace kelvara3d::tavern_test
