// The weapons shop and the smithy on the world started up to the taverns quarter: the weapons' trade at their
// prices, the display sword that may be tried but not carried out, the battleaxe's return at the next start, and
// the kindling sale.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TavernsTown.h"
#include "kelvara3d/town/Smithy.h"
#include "kelvara3d/town/WeaponsShop.h"
#include "terravox/Actor.h"
#include "terravox/Space.h"

namespace kelvara3d::tavern_test {
namespace {

using terravox::Space;

// Outside the shop, within sight of it.
constexpr double outsideX = 385.5;
constexpr double outsideY = 269.5;
// Inside the shop's room.
constexpr double insideX = 383.71;
constexpr double insideY = 270.59;

// Calls removeInventory until it reports false, so every carried copy of the name goes. A name
// that is not carried costs one call and changes nothing.
void dropAll(StateKelvara3D& state, const std::string& name) {
  while (state.removeInventory(name)) {
  }
}

// Scans inventoryNames for an exact match. An empty inventory gives false.
bool carries(const StateKelvara3D& state, const std::string& name) {
  for (const auto& carried : state.inventoryNames) {
    if (carried == name) return true;
  }
  return false;
}

// All tests share the one town that tavernTown() returns, and it is released only when the suite
// ends. SetUp therefore undoes whatever an earlier test left behind: pending speech, the player's
// place and the three trade goods.
class WeaponsShopTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { releaseTown(); }
  void SetUp() override {
    // A placement failure ends the test here and prints the names that failed to place.
    ASSERT_EQ(placementFailures(town), std::vector<std::string>{});
    // The pitch an earlier test's visit to the shop had the weaponer give after 5 s is over; the player stands
    // outside, where a sword tried in the shop goes back to its stand.
    hush(shop.weaponer);
    hush(smithy.smith);
    // The half-second advance lets the move outside take effect before the goods are dropped. In
    // the display-sword test, the same move puts a tried sword back on its stand.
    freePlayerAt(town, outsideX, outsideY);
    town.advance(0.5);
    dropAll(state, "sword");
    dropAll(state, "battleaxe");
    dropAll(state, "kindling");
    // Lines are cleared after the drops so that speechOf in the test sees only that test's own
    // lines.
    forgetLines(shop.weaponer);
  }

  // The members initialise in declaration order, so town must come first. state, shop and smithy
  // are all read through it.
  TownFixture& town = tavernTown();
  StateKelvara3D& state = *town.state;
  WeaponsShop& shop = *quarterOf(town).weaponsShop;
  Smithy& smithy = *quarterOf(town).smithy;
};

// With exactly 120 gold the purchase succeeds and leaves 0. Selling it back returns 80. The
// inventory value of 100 matches neither price.
TEST_F(WeaponsShopTest, TheSignSellsBothWeaponsAt120AndBuysBackWhatIsHeldAt80) {
  state.setGold(120);
  tapOn(town, shop.sign);
  EXPECT_EQ(town.menu(), (std::vector<std::string>{"Buy", "Sword: 120.00", "Battleaxe: 120.00", "Sell"}));
  EXPECT_EQ(state.menuobj, shop.sign);

  town.choose("Sword: 120.00");
  EXPECT_EQ(state.gold, 0);
  ASSERT_TRUE(carries(state, "sword"));
  ASSERT_EQ(state.inventoryValues.size(), state.inventoryNames.size());
  EXPECT_EQ(state.inventoryValues.back(), 100);
  // The purchase is stored under the weapon's name and removed again on sale. The next-start test
  // relies on this key.
  EXPECT_EQ(town.store->get("sword"), std::optional<platform::KeyValueStore::StoredValue>(true));

  tapOn(town, shop.sign);
  EXPECT_EQ(town.menu(),
            (std::vector<std::string>{"Buy", "Sword: 120.00", "Battleaxe: 120.00", "Sell", "Sword: 80.00"}));
  EXPECT_EQ(commandOf(state, "Sword: 80.00"), "swordsell");
  // Gold is 0 here, yet the refusal speaks of ownership rather than money, so the ownership check
  // comes first.
  town.choose("Sword: 120.00");
  EXPECT_EQ(speechOf(shop.weaponer), std::vector<std::string>{"You already have one of those"});
  EXPECT_EQ(state.gold, 0);

  town.choose("Sword: 80.00");
  EXPECT_FALSE(carries(state, "sword"));
  EXPECT_EQ(state.gold, 80);
  EXPECT_FALSE(town.store->contains("sword"));
}

// 119.99 is one cent short of the 120 price. The exact comparison of gold shows nothing was taken.
TEST_F(WeaponsShopTest, OneHundredAndNineteenNinetyNineBuysNothing) {
  state.setGold(119.99);
  tapOn(town, shop.sign);
  town.choose("Battleaxe: 120.00");
  EXPECT_EQ(state.gold, 119.99);
  EXPECT_FALSE(carries(state, "battleaxe"));
  EXPECT_EQ(speechOf(shop.weaponer), std::vector<std::string>{"You dont have enough money for that"});
}

TEST_F(WeaponsShopTest, TheDisplaySwordCanBeTriedButGoesBackToItsStandWhenThePlayerLeaves) {
  town.walkTo(insideX, insideY);
  town.advance(0.5);
  EXPECT_TRUE(shop.displaySword->visible);
  // An empty Value sent as the command is enough to take the visible display sword.
  sendCommand(shop.displaySword, platform::Value());
  EXPECT_TRUE(shop.swordTaken);
  const auto sounds = town.sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sounds/bag.mp3"), sounds.end());
  EXPECT_EQ(terravox::Actor::getWielding(*state.me), shop.displaySword);
  EXPECT_EQ(shop.displaySword->parent()->name, StateKelvara3D::wieldBone);
  ASSERT_TRUE(carries(state, "sword"));

  // Leaving the shop clears swordTaken and moves the sword from the wield bone back to the scene
  // at the stand. It also removes the sword from the inventory, restores the fist icon and gives
  // two lines.
  town.walkTo(outsideX, outsideY);
  town.advance(0.5);
  EXPECT_FALSE(shop.swordTaken);
  EXPECT_EQ(terravox::Actor::getWielding(*state.me), nullptr);
  EXPECT_EQ(shop.displaySword->parent(), state.scene.get());
  const auto at = Space::localToWorldObj(*shop.displaySword);
  EXPECT_NEAR(at.x, WeaponsShop::standX, 1e-6);
  EXPECT_NEAR(at.y, WeaponsShop::standY, 1e-6);
  EXPECT_FALSE(carries(state, "sword"));
  EXPECT_EQ(state.weaponIcon, "icons/fist.png");
  EXPECT_EQ(speechOf(shop.weaponer),
            (std::vector<std::string>{"Hey you cant take it with you.", "Ill take that back"}));
}

TEST_F(WeaponsShopTest, ABoughtSwordHidesTheDisplaySwordAndLeavesWithThePlayer) {
  state.setGold(200);
  tapOn(town, shop.sign);
  town.choose("Sword: 120.00");
  town.walkTo(insideX, insideY);
  town.advance(0.5);
  // A bought sword hides the display sword when the player enters. After the bought sword is
  // dropped, the display sword shows again on the next entry.
  EXPECT_FALSE(shop.displaySword->visible);
  // Hidden, it cannot be taken as a second sword.
  sendCommand(shop.displaySword, platform::Value());
  EXPECT_FALSE(shop.swordTaken);
  EXPECT_EQ(std::count(state.inventoryNames.begin(), state.inventoryNames.end(), "sword"), 1);
  forgetLines(shop.weaponer);
  town.walkTo(outsideX, outsideY);
  town.advance(0.5);
  EXPECT_TRUE(carries(state, "sword"));
  // Leaving with a bought sword draws no line from the weaponer.
  EXPECT_TRUE(speechOf(shop.weaponer).empty());
  dropAll(state, "sword");
  town.walkTo(insideX, insideY);
  town.advance(0.5);
  EXPECT_TRUE(shop.displaySword->visible);
  town.walkTo(outsideX, outsideY);
  town.advance(0.5);
}

TEST_F(WeaponsShopTest, TheSmithBuysEachPieceOfKindlingFor20OneChoiceAtATime) {
  // Both pieces share one button with value 0. Only the names count toward the sale.
  const auto button = state.dropButton("kindling", smithy.hammer, "icons/kindling.png");
  state.addInventory("kindling", button, 0);
  state.addInventory("kindling", button, 0);
  state.setGold(10);
  // Each choice sells one piece for 20, so 10 becomes 30 and then 50. The menu reappears on the
  // second tap because one piece is still carried.
  for (double expected : {30.0, 50.0}) {
    SCOPED_TRACE(expected);
    forgetLines(smithy.smith);
    tapOn(town, smithy.hammer);
    EXPECT_EQ(town.menu(), (std::vector<std::string>{"Sell", "Kindling: 20.00"}));
    town.choose("Kindling: 20.00");
    EXPECT_EQ(state.gold, expected);
    EXPECT_EQ(speechOf(smithy.smith), std::vector<std::string>{"Thanks. We need to keep these kilns running."});
  }
  EXPECT_FALSE(carries(state, "kindling"));
  // The new gold total is also written to the store.
  EXPECT_EQ(town.store->get("gold"), std::optional<platform::KeyValueStore::StoredValue>(50.0));
}

TEST_F(WeaponsShopTest, WithoutKindlingTheSmithBuysNothing) {
  state.setGold(10);
  tapOn(town, smithy.hammer);
  town.choose("Kindling: 20.00");
  EXPECT_EQ(state.gold, 10);
  const auto toasts = town.toasts();
  // With no kindling, the refusal comes as a toast rather than as the smith's speech, and gold
  // stays at 10.
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "You dont have any kindling to sell"), toasts.end());
}

// This test uses a fixture of its own rather than the shared town, started from a store that
// already holds the battleaxe key.
TEST(WeaponsShopNextStartTest, ATakenBattleaxeIsCarriedAgainAtTheNextStart) {
  TownFixture::Options options = townOptions();
  options.store = {{"battleaxe", true}};
  TownFixture town(options);
  town.start();
  const auto quarter = TavernsQuarter::of(*town.state->world);
  ASSERT_NE(quarter, nullptr);
  const StateKelvara3D& state = *town.state;
  ASSERT_EQ(state.inventoryNames, std::vector<std::string>{"battleaxe"});
  EXPECT_EQ(state.inventoryValues, std::vector<double>{100});
  ASSERT_EQ(state.inventoryButtons.size(), 1u);
  EXPECT_EQ(state.inventoryButtons.front(), quarter->weaponsShop->battleaxeButton);
  // The restored battleaxe has no parent, so it is carried rather than left standing in the scene.
  EXPECT_EQ(quarter->weaponsShop->battleaxe->parent(), nullptr);
}

}  // namespace
}  // namespace kelvara3d::tavern_test
