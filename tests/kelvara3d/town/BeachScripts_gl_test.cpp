// The beach stable's other scripts on the started page: the armour shop's menu, purchases and sales, the
// armourer's order hint, the crabs and fish that start wandering when the player comes near, and the gaming room's
// notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BeachStableTests.h"
#include "kelvara3d/town/Shop.h"
#include "platform/KeyValueStore.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"

namespace kelvara3d {
namespace {

using beach_test::chooseCommand;
using beach_test::Pointer;
using beach_test::scripts;
using beach_test::speech;
using beach_test::tapAt;
using terravox::Space;
using terravox_test::TownFixture;

// Where the player stands: inside the armour shop, out of the armourer's box; beside the armourer; far from both.
constexpr double kShopX = 384.26;
// kShopX - 3, kShopY is the only place walked to; it is where the armourer test starts each pass
// and where it ends.
constexpr double kShopY = 264.9;

// Options for a town started with one district only and the bag sound in its sound list.
TownFixture::Options beachOnly() {
  TownFixture::Options options;
  options.districts = 1;
  options.sounds = {{"sounds/bag.mp3", 500}};
  return options;
}

// Maps each menu entry to its "text", or "" when it has none, so the result lines up index by
// index with commands().
std::vector<std::string> texts(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> found;
  for (const auto& entry : entries) {
    const platform::Value* text = entry.find("text");
    found.push_back(text != nullptr ? text->asString() : "");
  }
  return found;
}

// Same as texts() for "command"; headers such as "Buy" and "Sell" carry no command and come out as
// "".
std::vector<std::string> commands(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> found;
  for (const auto& entry : entries) {
    const platform::Value* command = entry.find("command");
    found.push_back(command != nullptr ? command->asString() : "");
  }
  return found;
}

// Counts the copies of the name in inventoryNames; 0 when none is carried.
int carried(const TownFixture& town, const std::string& name) {
  const auto& names = town.state->inventoryNames;
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// Whether the character is handing something over: his "hand" clip plays.
bool handing(const Pointer& character) {
  const auto clip = terravox::Actor::getAnimationByName(*character, "hand");
  const auto mixer = terravox::Actor::getActorMixer(*character);
  // False when the character has no "hand" clip or no mixer, as well as when the clip is not
  // running.
  return clip && mixer && mixer->clipAction(clip)->isRunningInMixer();
}

// Shares one beach-only town across the suite and releases it once after the last test.
class BeachScriptsTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }

  void SetUp() override {
    // removeInventory returns true while it removed a copy, so each empty loop drains every copy;
    // each test starts carrying no helmet, hauberk or card.
    while (town.state->removeInventory("helmet")) {
    }
    while (town.state->removeInventory("hauberk")) {
    }
    while (town.state->removeInventory("card")) {
    }
  }

  // Says nothing and has finished any hand-over.
  void quietArmourer() {
    // The first 3 s let a running hand-over and speech end. Clearing and stopping animations,
    // ticking once and erasing the speech extra then leaves speech() empty and handing() false.
    town.advance(3);
    terravox::BaseObject::clearAll(*town.state->armourer);
    terravox::Actor::stopAnimations(town.state->armourer);
    town.advance(0.1);
    town.state->armourer->extra.erase(terravox::ObjectExtra::speech);
  }

  // Taps the armour sign and chooses the menu's row.
  void choose(const std::string& row) {
    armourMenu();
    town.choose(row);
  }

  std::vector<MenuEntry> armourMenu() {
    // Clearing first means a tap that opens no menu leaves an empty list, not the previous menu.
    town.state->popupItems.clear();
    // The tap is at view point (100, 60). The test expects popupX 100 and popupY 20, so the menu
    // is placed 40 above the tap; the notices show the same offset, tapped at 70 and shown at 30.
    tapAt(scripts(town)->armourShop->counter(), 100, 60);
    return town.state->popupItems;
  }

  std::optional<platform::KeyValueStore::StoredValue> saved(const std::string& key) {
    // Advances 0.1 s before reading, so the read sees what the scripts stored during that step.
    town.advance(0.1);
    return town.store->get(key);
  }

  TownFixture& town = TownFixture::shared(beachOnly());
};

// The Sell header shows even with nothing to sell. Carrying a hauberk of value 80 adds a row
// "Hauberk: 64.00" with the command "hauberksell".
TEST_F(BeachScriptsTest, TheArmourMenuListsBothGoodsAndAlwaysTheSellHeader) {
  const auto sign = scripts(town)->armourShop->counter();
  auto entries = armourMenu();
  EXPECT_EQ(texts(entries), (std::vector<std::string>{"Buy", "Helmet: 96.00", "Hauberk: 96.00", "Sell"}));
  EXPECT_EQ(commands(entries), (std::vector<std::string>{"", "helmet", "hauberk", ""}));
  EXPECT_EQ(town.state->menuobj, sign);
  EXPECT_EQ(town.state->popupX, 100);
  EXPECT_EQ(town.state->popupY, 20);

  town.state->addInventory("hauberk", nullptr, 80, "hauberk");
  entries = armourMenu();
  EXPECT_EQ(texts(entries),
            (std::vector<std::string>{"Buy", "Helmet: 96.00", "Hauberk: 96.00", "Sell", "Hauberk: 64.00"}));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(commands(entries).back(), "hauberksell");
}

TEST_F(BeachScriptsTest, AHelmetCostsNinetySixGoldAndSellsForSixtyFour) {
  const auto armourer = town.state->armourer;
  quietArmourer();
  // 95.99 is just under the price of 96: the purchase is refused, gold is unchanged, no helmet is
  // added and the armourer does not hand anything over.
  town.state->setGold(95.99);
  choose("Helmet: 96.00");
  EXPECT_EQ(speech(*armourer), std::vector<std::string>{"You dont have enough money for that"});
  EXPECT_EQ(town.state->gold, 95.99);
  EXPECT_EQ(carried(town, "helmet"), 0);
  town.advance(0.1);
  EXPECT_FALSE(handing(armourer));

  quietArmourer();
  // Exactly 96 is enough: gold drops to 0, and the helmet is carried with value 80 and id
  // "helmet".
  town.state->setGold(96);
  choose("Helmet: 96.00");
  EXPECT_EQ(town.state->gold, 0);
  ASSERT_EQ(carried(town, "helmet"), 1);
  const auto at = std::find(town.state->inventoryNames.begin(), town.state->inventoryNames.end(), "helmet") -
                  town.state->inventoryNames.begin();
  // inventoryNames, inventoryValues and inventoryObjectIds are read at the same index, so one
  // item's entries sit at one position in all three.
  EXPECT_EQ(town.state->inventoryValues[static_cast<size_t>(at)], 80);
  EXPECT_EQ(town.state->inventoryObjectIds[static_cast<size_t>(at)], "helmet");
  EXPECT_TRUE(saved("helmet").has_value());
  EXPECT_TRUE(handing(armourer));

  // A second helmet is refused, with no hand-over; a hauberk may still be bought.
  quietArmourer();
  // With 200 gold a second helmet is refused and costs nothing; the hauberk then brings gold to
  // 200 - 96 = 104.
  town.state->setGold(200);
  choose("Helmet: 96.00");
  EXPECT_EQ(speech(*armourer), std::vector<std::string>{"You already have one of those"});
  EXPECT_EQ(town.state->gold, 200);
  EXPECT_EQ(carried(town, "helmet"), 1);
  town.advance(0.1);
  EXPECT_FALSE(handing(armourer));
  choose("Hauberk: 96.00");
  EXPECT_EQ(town.state->gold, 104);
  EXPECT_EQ(carried(town, "hauberk"), 1);

  quietArmourer();
  // Selling the helmet pays 64: 104 + 64 = 168. Its "helmet" key leaves the store, while "hauberk"
  // stays.
  choose("Helmet: 64.00");
  EXPECT_EQ(town.state->gold, 168);
  EXPECT_EQ(carried(town, "helmet"), 0);
  EXPECT_FALSE(saved("helmet").has_value());
  EXPECT_TRUE(saved("hauberk").has_value());
  // A stale sell row pays nothing once the helmet is gone.
  chooseCommand(scripts(town)->armourShop->counter(), "helmetsell");
  EXPECT_EQ(town.state->gold, 168);
}

// Each pass starts away from the armourer, quiets him, adds the card only on the second pass, then
// steps to half a unit west of him. The two lines come only with the card.
TEST_F(BeachScriptsTest, TheArmourerAsksForTheOrderOnlyWhileTheCardIsCarried) {
  const auto armourer = town.state->armourer;
  const auto here = Space::localToWorldObj(*armourer);
  for (const bool card : {false, true}) {
    SCOPED_TRACE(card);
    // Starting from the shop spot makes the walk to the armourer an arrival on every pass.
    town.walkTo(kShopX - 3, kShopY);
    town.advance(0.5);
    quietArmourer();
    if (card) town.state->addInventory("card", nullptr, 0, "card");
    town.walkTo(here.x - 0.5, here.y);
    town.advance(0.5);
    if (card) {
      EXPECT_EQ(speech(*armourer), (std::vector<std::string>{"Do you have an order for me?",
                                                             "I'm expecting one from Gerard at the acropolis"}));
    } else {
      EXPECT_TRUE(speech(*armourer).empty());
    }
  }
  // Walks back so later tests do not begin beside the armourer.
  town.walkTo(kShopX - 3, kShopY);
}

// From (370, 339) the crabs do not move at all in 10 s; once the player stands at (379.08, 338.82)
// in the stable, every crab has moved within 20 s.
TEST_F(BeachScriptsTest, CrabsStrollOnlyOnceThePlayerEntersTheStable) {
  const auto& crabs = scripts(town)->crabs;
  town.walkTo(370, 339);
  town.advance(0.5);
  std::vector<terravox::engine::Vector3> before;
  for (const auto& crab : crabs) {
    terravox::BaseObject::clearAll(*crab);
    before.push_back(crab->position);
  }
  town.advance(10);
  // An exact distance of 0 means the crab did not move in the slightest, not merely that it moved
  // little.
  for (size_t i = 0; i < crabs.size(); ++i) EXPECT_TRUE((crabs[i]->position.distanceTo(before[i]) == 0)) << i;
  town.walkTo(379.08, 338.82);
  town.advance(20);
  for (size_t i = 0; i < crabs.size(); ++i) EXPECT_FALSE((crabs[i]->position.distanceTo(before[i]) == 0)) << i;
}

// The first fish stays still while the player is at (370, 339) and has moved 20 s after the player
// stands one unit short of it in x.
TEST_F(BeachScriptsTest, AFishSwimsWhenThePlayerComesNear) {
  const auto& fish = scripts(town)->fish;
  ASSERT_EQ(fish.size(), 4u);
  town.walkTo(370, 339);
  town.advance(0.5);
  for (const auto& one : fish) terravox::BaseObject::clearAll(*one);
  const auto first = fish.front()->position;
  town.advance(10);
  EXPECT_TRUE((fish.front()->position.distanceTo(first) == 0));
  const auto place = Space::localToWorldObj(*fish.front());
  town.walkTo(place.x - 1, place.y);
  town.advance(20);
  EXPECT_FALSE((fish.front()->position.distanceTo(first) == 0));
  // It swims at its own height above the sea floor.
  const auto now = Space::localToWorldObj(*fish.front());
  // (between its legs' ends it moves in a straight line, so only about).
  EXPECT_NEAR(fish.front()->position.y - Space::worldIntersectSurface(now.x, now.y), 0.1, 0.01);
  town.walkTo(370, 339);
}

TEST_F(BeachScriptsTest, TheGamingRoomsGamesAnswerWithANotice) {
  // Pairs each gaming-room notice with the single line its menu must show.
  struct Case {
    std::shared_ptr<Shop> notice;
    std::string line;
  };
  const Case cases[] = {
      {scripts(town)->blackjackNotice, "Blackjack currently for Marenta citizens only."},
      {scripts(town)->jackpotNotice, "Jackpot currently out of operation."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.line);
    ASSERT_NE(row.notice, nullptr);
    const auto counter = row.notice->counter();
    tapAt(counter, 50, 70);
    // A notice's menu is that one line with an empty command, so it offers nothing to choose.
    EXPECT_EQ(texts(town.state->popupItems), std::vector<std::string>{row.line});
    EXPECT_EQ(commands(town.state->popupItems), std::vector<std::string>{""});
    EXPECT_EQ(town.state->menuobj, counter);
    // Tapped at 70, the menu shows at 30, the same 40 offset as the armour menu.
    EXPECT_EQ(town.state->popupY, 30);
  }
}

}  // namespace
}  // namespace kelvara3d
