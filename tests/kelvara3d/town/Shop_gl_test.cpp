// The market quarter's shops as the player uses them: the menus their counters open and what each chosen command
// does to gold, the inventory, the saved ids and the keeper's answer, for the hardware store (fixed stock), the
// trading store, the bottle shop with its drinks, the butcher and the brewery's notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/world/World.h"
#include "platform/BuildContext.h"
#include "platform/PointerEvent.h"
#include "platform/ViewHost.h"
#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/TouchTrigger.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d {
namespace {

using terravox::BaseObject;
using terravox_test::TownFixture;
using Pointer = MarketQuarter::Pointer;

// One menu row as the panel shows it: its text and its command (empty for a header or a notice).
struct Row {
  // The row's label exactly as shown; a price, when there is one, is part of this text, as in
  // "Torch: 6.00".
  std::string text;
  // The command the panel sends back when the row is chosen; header rows such as "Buy" and "Sell"
  // and notices keep it empty.
  std::string command;
  bool operator==(const Row&) const = default;
};

// Lets gtest print a mismatched row as {"text", "command"} in a failure message, so the differing
// vector of rows can be read directly.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{\"" << row.text << "\", \"" << row.command << "\"}";
}

class ShopTest : public ::testing::Test {
 protected:
  // The town is shared by every test in the suite, so it is released only once, after the last
  // test.
  static void TearDownTestSuite() { TownFixture::release(); }

  // Each test starts with 100 gold, full health, nothing carried, nothing saved for the goods, an empty trading
  // stock and silent keepers.
  void SetUp() override {
    // The fixture is shared, so state left by an earlier test (goods bought, gold spent, a
    // keeper's speech) is undone here rather than by building a new town.
    auto& state = *town.state;
    while (!state.inventoryNames.empty()) state.removeInventory(state.inventoryNames.back());
    state.setGold(100.0);
    state.setHealth(1.0);
    // Brooms the trading store bought in an earlier test would otherwise show up in its "Buy"
    // rows.
    quarter().tradingStore->tradeStock.clear();
    for (const Pointer& keeper :
         {quarter().storeman, quarter().storeman2, quarter().bottleShopOwner, quarter().butcher}) {
      // Clears both speech and timers, so said() and handedOver() start out empty for every keeper
      // that a test checks.
      silence(keeper);
    }
    state.popupItems.clear();
    // Clears the menu owner so that a test's menuobj check sees only the tap that test made.
    state.menuobj.reset();
    // Lets any work queued by the resets above finish before the test starts.
    settle();
  }

  MarketQuarter& quarter() { return *town.state->world->marketQuarter; }
  StateKelvara3D& state() { return *town.state; }

  // Runs the game loop until it has no work left. The helpers below call it after each action, so
  // effects that are scheduled rather than immediate are in place before a check.
  void settle() { town.game.loop.runUntilIdle(); }

  static void silence(const Pointer& keeper) {
    // An empty list is what said() reads back as silence. Clearing the timers also makes
    // handedOver() false until the keeper starts a new hand-over.
    keeper->extra.set(terravox::ObjectExtra::speech, platform::ValueList{});
    BaseObject::clearTimers(*keeper);
  }

  // The lines the keeper was last given to say (empty when silent since the last `silence`).
  static std::vector<std::string> said(const Pointer& keeper) {
    std::vector<std::string> lines;
    // An entry that is missing or is not a list counts as no lines. A list entry that is not a
    // string becomes an empty line, so a mismatch still shows where it is.
    const platform::Value* speech = keeper->extra.find(terravox::ObjectExtra::speech);
    if (speech == nullptr || !speech->isList()) return lines;
    for (const auto& line : speech->asList()) lines.push_back(line.isString() ? line.asString() : "");
    return lines;
  }

  // Whether the keeper has started the hand-over (its hand drawn back later, on a timer of his).
  static bool handedOver(const Pointer& keeper) { return !BaseObject::getTimers(*keeper).empty(); }

  // A tap on the counter at view (x, y), as the view's release handler passes it to the counter's trigger.
  void tap(const Pointer& counter, double x, double y) {
    // Only the release (Up) is built, because the counter's trigger is fed from the release
    // handler.
    platform::PointerEvent event;
    event.kind = platform::PointerEventKind::Up;
    event.positionX = x;
    event.positionY = y;
    const auto record =
        terravox::addons::WebPointerEvent::convertEvent(platform::BuildContext(host, {0, 0, 900, 600}), event);
    BaseObject::getTouchTrigger(*counter)->trigger(platform::Value(record));
  }

  // The rows the counter's menu shows when tapped now.
  std::vector<Row> menu(const Pointer& counter) {
    // Always taps at (100, 80). The popup position then depends on the counter: the hardware
    // counter puts it at (100, 40) and the butcher at (100, 20).
    tap(counter, 100, 80);
    std::vector<Row> rows;
    // Reads the rows the tap just placed in popupItems. A field that is missing or is not a string
    // becomes "", so headers compare as {"Buy", ""}.
    for (const MenuEntry& entry : state().popupItems) {
      const platform::Value* text = entry.find("text");
      const platform::Value* command = entry.find("command");
      rows.push_back({text != nullptr && text->isString() ? text->asString() : "",
                      command != nullptr && command->isString() ? command->asString() : ""});
    }
    return rows;
  }

  // The panel's choice of `command`, as it comes back to the counter.
  void choose(const Pointer& counter, const std::string& command) {
    // Skips the panel and passes the command straight to the counter, so a command that no current
    // row offers, such as a stale "torchsell" or "parrot", can be sent too.
    BaseObject::getTouchTrigger(*counter)->triggermenu(platform::Value(command));
    settle();
  }

  // Takes a loose object of the town as its take icon does.
  void take(const Pointer& object) {
    // Sends an empty value, which is what the take icon sends in place of a menu command.
    BaseObject::getTouchTrigger(*object)->triggermenu(platform::Value());
    settle();
  }

  bool saved(const std::string& key) {
    // Runs the loop first, so the store is checked only after any work the last command queued has
    // run.
    settle();
    return town.store->contains(key);
  }

  std::vector<std::string> carried() { return state().inventoryNames; }

  // Two districts are enough for the market quarter; the rest of the town is left out to keep the
  // shared start short.
  TownFixture& town = TownFixture::shared({.districts = 2, .randoms = {}, .sounds = {}, .store = {}});
  // The 900 by 600 size matches the rectangle tap() converts against.
  platform::ViewHost host{0, 900, 600};
};

TEST_F(ShopTest, TheHardwareStoreListsItsGoodsAndSellsEachOnceThenBuysItBack) {
  const Pointer counter = quarter().hardwareCounter;
  const Pointer storeman = quarter().storeman;
  EXPECT_EQ(menu(counter), (std::vector<Row>{{"Buy", ""},
                                             {"Torch: 6.00", "torch"},
                                             {"Bucket: 24.00", "bucket"},
                                             {"Broom: 24.00", "broom"},
                                             {"Sell", ""}}));
  EXPECT_EQ(state().menuobj, counter);
  EXPECT_EQ(state().popupX, 100);
  EXPECT_EQ(state().popupY, 40);

  choose(counter, "torch");
  // The torch costs 6, so 100 leaves 94. The value recorded for it is 5, which is neither the
  // buying price nor the selling price of 4.
  EXPECT_EQ(state().gold, 94);
  ASSERT_EQ(carried(), std::vector<std::string>{"torch"});
  EXPECT_EQ(state().inventoryValues, std::vector<double>{5});
  ASSERT_EQ(state().inventoryButtons.size(), 1u);
  ASSERT_FALSE(quarter().hardwareStore->goods().empty());
  // The carried button is the store's own goods button and not a copy, which is what lets a later
  // sale find it.
  EXPECT_EQ(state().inventoryButtons.front(), quarter().hardwareStore->goods().front().button);
  EXPECT_TRUE(saved("torch"));
  EXPECT_TRUE(handedOver(storeman));
  ASSERT_FALSE(menu(counter).empty());
  // Once the torch is carried, its sell row shows last, and its label has no colon, unlike the buy
  // rows.
  EXPECT_EQ(menu(counter).back(), (Row{"Torch 4.00", "torchsell"}));

  silence(storeman);
  choose(counter, "torch");
  // Each hardware item can be held once: the second purchase is refused with no timer, no charge
  // and no second item.
  EXPECT_EQ(said(storeman), std::vector<std::string>{"You already have one of those"});
  EXPECT_FALSE(handedOver(storeman));
  EXPECT_EQ(state().gold, 94);
  EXPECT_EQ(carried().size(), 1u);

  choose(counter, "torchsell");
  // Selling pays 4, so 94 becomes 98, and the saved id goes with the last torch.
  EXPECT_EQ(state().gold, 98);
  EXPECT_EQ(carried(), std::vector<std::string>{});
  EXPECT_FALSE(saved("torch"));
  // A second sale from a stale menu pays nothing: there is no torch left to hand over.
  choose(counter, "torchsell");
  EXPECT_EQ(state().gold, 98);
}

TEST_F(ShopTest, ATapOnTheCounterInTheViewOpensItsMenuAndARowBuys) {
  const Pointer counter = quarter().hardwareCounter;
  town.walkTo(380.34, 257.4);
  town.tap(counter);
  ASSERT_EQ(state().menuobj, counter);
  EXPECT_EQ(town.menu().front(), "Buy");
  // Chooses by the row's label through the real panel, after the walk has brought the counter into
  // view.
  town.choose("Broom: 24.00");
  EXPECT_EQ(carried(), std::vector<std::string>{"broom"});
  // A broom at 24 takes the gold from 100 down to 76.
  EXPECT_EQ(state().gold, 76);
}

TEST_F(ShopTest, GoldEqualToThePriceBuysAndLessIsRefusedWithoutAHandOver) {
  const Pointer counter = quarter().hardwareCounter;
  const Pointer storeman = quarter().storeman;
  // One hundredth short of the bucket's price of 24 is enough for a refusal.
  state().setGold(23.99);
  choose(counter, "bucket");
  EXPECT_EQ(said(storeman), std::vector<std::string>{"You dont have enough money for that"});
  EXPECT_FALSE(handedOver(storeman));
  EXPECT_EQ(state().gold, 23.99);
  EXPECT_EQ(carried(), std::vector<std::string>{});

  // An exact match is accepted and leaves 0, which shows the price check is not strict.
  state().setGold(24.0);
  choose(counter, "bucket");
  EXPECT_EQ(state().gold, 0);
  EXPECT_EQ(carried(), std::vector<std::string>{"bucket"});
}

TEST_F(ShopTest, ABucketTakenForNothingSellsLikeABoughtOneAndItsIdStaysWhileAnotherBucketIsHeld) {
  const Pointer counter = quarter().hardwareCounter;
  take(quarter().shopBucket);
  take(quarter().oldLadyBucket);
  // Both free buckets are carried even though the store sells only one of each good.
  ASSERT_EQ(carried(), (std::vector<std::string>{"bucket", "bucket"}));
  choose(counter, "bucket");
  EXPECT_EQ(said(quarter().storeman), std::vector<std::string>{"You already have one of those"});
  EXPECT_EQ(state().gold, 100);
  ASSERT_FALSE(menu(counter).empty());
  EXPECT_EQ(menu(counter).back(), (Row{"Bucket 16.00", "bucketsell"}));
  choose(counter, "bucketsell");
  // A bucket that cost nothing still sells for 16: 100 becomes 116 and then 132.
  EXPECT_EQ(state().gold, 116);
  EXPECT_EQ(carried(), std::vector<std::string>{"bucket"});
  // The id stays saved while one bucket is still held and goes only with the last one.
  EXPECT_TRUE(saved("bucket"));
  choose(counter, "bucketsell");
  EXPECT_EQ(state().gold, 132);
  EXPECT_FALSE(saved("bucket"));
}

TEST_F(ShopTest, TheTradingStoreBuysWhatIsOfValueAndSellsItBackAtItsMarkup) {
  const Pointer counter = quarter().tradingCounter;
  const Pointer storeman2 = quarter().storeman2;
  // An empty stock and nothing worth selling still open a menu, but with only this notice row.
  EXPECT_EQ(menu(counter), (std::vector<Row>{{"There is currently nothing to buy or sell", ""}}));
  EXPECT_EQ(state().menuobj, counter);

  // A carcass and a bucket of no value are carried but never offered.
  state().addInventory("corpse_rat", nullptr, 0);
  take(quarter().oldLadyBucket);
  take(quarter().leanneBroom);
  // Only the broom is offered, at 14. The rat carcass and the old lady's bucket, both added with a
  // value of 0, have no rows.
  EXPECT_EQ(menu(counter), (std::vector<Row>{{"Sell", ""}, {"broom: 14.00", "broomsell"}}));

  choose(counter, "broomsell");
  EXPECT_EQ(state().gold, 114);
  EXPECT_TRUE(handedOver(storeman2));
  // Selling drops the broom and leaves the two items of no value in the order they came.
  EXPECT_EQ(carried(), (std::vector<std::string>{"corpse_rat", "bucket"}));
  // The broom now in the store's stock is offered back at 26, against the 14 paid for it.
  EXPECT_EQ(menu(counter), (std::vector<Row>{{"Buy", ""}, {"broom: 26.00", "broom"}, {"Sell", ""}}));

  silence(storeman2);
  state().setGold(25.0);
  choose(counter, "broom");
  EXPECT_EQ(said(storeman2), std::vector<std::string>{"You dont have enough for that"});
  EXPECT_EQ(state().gold, 25);
  // The refusal at 25 leaves the broom in stock.
  EXPECT_EQ(quarter().tradingStore->tradeStock.size(), 1u);

  state().setGold(26.0);
  choose(counter, "broom");
  EXPECT_EQ(state().gold, 0);
  ASSERT_FALSE(carried().empty());
  EXPECT_EQ(carried().back(), "broom");
  ASSERT_FALSE(state().inventoryObjectIds.empty());
  // The broom bought back from the trading store carries an empty object id.
  EXPECT_EQ(state().inventoryObjectIds.back(), "");
  EXPECT_TRUE(quarter().tradingStore->tradeStock.empty());
}

TEST_F(ShopTest, TheTradingStoreTakesTheVeryBroomItPaidFor) {
  const Pointer counter = quarter().tradingCounter;
  ASSERT_FALSE(quarter().hardwareStore->goods().empty());
  // The hardware store's broom is the last of its goods, which the assertion on its word confirms.
  const auto& shopBroom = quarter().hardwareStore->goods().back();
  ASSERT_EQ(shopBroom.word, "broom");
  choose(quarter().hardwareCounter, "broom");
  take(quarter().leanneBroom);
  ASSERT_EQ(carried(), (std::vector<std::string>{"broom", "broom"}));
  ASSERT_EQ(state().inventoryButtons.size(), 2u);
  const auto leannes = state().inventoryButtons[1];
  // Two brooms with different buttons: the one bought first and Leanne's.
  ASSERT_NE(leannes, shopBroom.button);

  choose(counter, "broomsell");
  ASSERT_EQ(quarter().tradingStore->tradeStock.size(), 1u);
  // The store keeps the button of the broom that was bought first, not Leanne's, which stays
  // carried.
  EXPECT_EQ(quarter().tradingStore->tradeStock.front().button, shopBroom.button);
  EXPECT_EQ(state().inventoryButtons, std::vector<std::shared_ptr<InventoryButton>>{leannes});
  // Leanne's broom carries the id too, so it stays saved.
  EXPECT_TRUE(saved("broom"));
}

TEST_F(ShopTest, TheBottleShopSellsOneBottleAtATimeAtItsOwnPrice) {
  const Pointer sign = quarter().bottleShopSign;
  const Pointer owner = quarter().bottleShopOwner;
  // The bottle shop's sign has no "Buy" header, and each drink has its own price.
  EXPECT_EQ(menu(sign), (std::vector<Row>{{"White Riesling: 15.00", "riesling"},
                                          {"Porter Beer: 10.00", "beer"},
                                          {"Gattinara Wine: 10.00", "wine"}}));
  choose(sign, "riesling");
  EXPECT_EQ(state().gold, 85);
  EXPECT_EQ(carried(), std::vector<std::string>{"riesling"});
  ASSERT_EQ(state().inventoryButtons.size(), 1u);
  // A bottle goes on the shared bottle button rather than a button of its own, and that button is
  // saved as "bottledrink".
  EXPECT_EQ(state().inventoryButtons.front(), state().bottlebutton);
  EXPECT_TRUE(saved("bottledrink"));
  EXPECT_TRUE(handedOver(owner));

  // The "nothing" command is refused the same way once a bottle is held, so the one-bottle check
  // comes before the command is matched.
  for (const char* command : {"beer", "wine", "riesling", "nothing"}) {
    SCOPED_TRACE(command);
    silence(owner);
    choose(sign, command);
    EXPECT_EQ(said(owner), std::vector<std::string>{"Sorry, we can only sell you one at a time"});
    EXPECT_FALSE(handedOver(owner));
    EXPECT_EQ(state().gold, 85);
    EXPECT_EQ(carried().size(), 1u);
  }
}

TEST_F(ShopTest, TheBottleShopRefusesShortGold) {
  const Pointer owner = quarter().bottleShopOwner;
  // Half a unit below the wine's price of 10.
  state().setGold(9.5);
  choose(quarter().bottleShopSign, "wine");
  EXPECT_EQ(said(owner), std::vector<std::string>{"You dont have enough money for that"});
  EXPECT_FALSE(handedOver(owner));
  EXPECT_EQ(carried(), std::vector<std::string>{});
}

TEST_F(ShopTest, DrinkingRaisesHealthByTheDrinkAndEmptiesTheBottleButton) {
  struct Case {
    const char* drink;
    double health;
    double expected;
  };
  // The expected health comes from each case: riesling multiplies it by 1.5 (0.5 to 0.75), beer by
  // 1.25 (0.4 to 0.5), and wine takes 0.9 to exactly 1.0, so health does not go above 1.0.
  const Case cases[] = {{"riesling", 0.5, 0.75}, {"wine", 0.9, 1.0}, {"beer", 0.4, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drink);
    // The fixture runs SetUp only once per test, so each case calls it again to start from 100
    // gold and an empty inventory.
    SetUp();
    choose(quarter().bottleShopSign, c.drink);
    state().setHealth(c.health);
    town.useItem(c.drink, "Drink");
    EXPECT_DOUBLE_EQ(state().health, c.expected);
    EXPECT_EQ(carried(), std::vector<std::string>{});
    EXPECT_FALSE(saved("bottledrink"));
    ASSERT_FALSE(town.toasts().empty());
    EXPECT_EQ(town.toasts().back(), "You feel a little tipsy");
  }
}

TEST_F(ShopTest, TwoEntriesOnTheBottleButtonAreBothDrunk) {
  // A bought riesling and the shop's own bottle (no value, a quarter more health).
  choose(quarter().bottleShopSign, "riesling");
  take(quarter().shopBottle);
  ASSERT_EQ(carried(), (std::vector<std::string>{"riesling", "bottle"}));
  state().setHealth(0.4);
  town.useItem("riesling", "Drink");
  // Both entries on the bottle button are drunk: 0.4 times 1.25 for the shop's bottle and times
  // 1.5 for the riesling gives 0.75.
  EXPECT_DOUBLE_EQ(state().health, 0.4 * 1.25 * 1.5);
  EXPECT_EQ(carried(), std::vector<std::string>{});
  EXPECT_FALSE(saved("bottledrink"));
}

TEST_F(ShopTest, DroppingTheBottleLeavesTheShopsBottleAheadAndEmptiesTheBottleButton) {
  const Pointer bottle = quarter().shopBottle;
  choose(quarter().bottleShopSign, "wine");
  take(bottle);
  ASSERT_EQ(carried(), (std::vector<std::string>{"wine", "bottle"}));
  // A taken bottle is detached from the scene while it is carried.
  ASSERT_EQ(bottle->parent(), nullptr);
  town.useItem("wine", "Drop");
  EXPECT_EQ(carried(), std::vector<std::string>{});
  EXPECT_FALSE(saved("bottledrink"));
  EXPECT_EQ(bottle->parent(), state().scene.get());
  // Updates the world matrices so the distance is measured from the bottle's new position and not
  // its old one.
  state().scene->updateMatrixWorld();
  // The dropped bottle lands 1 unit from the camera in the ground plane.
  EXPECT_NEAR(terravox::Space::getDistanceBetweenObjs2D(*bottle, *state().camera), 1.0, 1e-6);
}

TEST_F(ShopTest, TheButcherPaysForCarcassesOnly) {
  const Pointer counter = quarter().butcherCounter;
  const Pointer butcher = quarter().butcher;
  EXPECT_EQ(menu(counter), (std::vector<Row>{{"Sell", ""},
                                             {"Agrios skylos (wild dog): 100", "wilddog"},
                                             {"Crab: 15", "crab"},
                                             {"Sheep: 15", "sheep"},
                                             {"Skylos (dog): 10", "dog"},
                                             {"Gatos (cat): 10", "cat"},
                                             {"Nyfitsa (rat): 5", "rat"}}));
  // The butcher's popup opens higher than the hardware store's, at y 20 against 40, from the same
  // tap.
  EXPECT_EQ(state().popupX, 100);
  EXPECT_EQ(state().popupY, 20);

  choose(counter, "crab");
  // Choosing an animal with no carcass of it carried is refused by name, with no timer.
  EXPECT_EQ(said(butcher), std::vector<std::string>{"You dont have any crab to sell"});
  EXPECT_FALSE(handedOver(butcher));
  EXPECT_EQ(state().gold, 100);

  silence(butcher);
  state().addInventory("corpse_crab", nullptr, 0);
  choose(counter, "crab");
  // A crab carcass pays 15: 100 becomes 115. The sale itself is silent but starts a hand-over.
  EXPECT_EQ(state().gold, 115);
  EXPECT_EQ(carried(), std::vector<std::string>{});
  EXPECT_EQ(said(butcher), std::vector<std::string>{});
  EXPECT_TRUE(handedOver(butcher));

  state().addInventory("corpse_rat", nullptr, 0);
  state().addInventory("corpse_rat", nullptr, 0);
  choose(counter, "rat");
  // Each rat pays 5 and uses up one carcass: 115, 120, 125. The third choice finds none and pays
  // nothing.
  EXPECT_EQ(state().gold, 120);
  choose(counter, "rat");
  EXPECT_EQ(state().gold, 125);
  EXPECT_EQ(carried(), std::vector<std::string>{});
  choose(counter, "rat");
  EXPECT_EQ(state().gold, 125);

  silence(butcher);
  state().addInventory("corpse_dog", nullptr, 0);
  choose(counter, "dog");
  EXPECT_EQ(state().gold, 135);
  // A dog pays 10, taking the gold to 135, and is the one sale here where the butcher says
  // anything.
  EXPECT_EQ(said(butcher), (std::vector<std::string>{"Thank you.", "Hope this isnt Rufus"}));
}

TEST_F(ShopTest, ACommandThatMatchesNothingGetsEachShopsOwnAnswer) {
  struct Case {
    const char* shop;
    Pointer counter;
    Pointer keeper;
    std::vector<std::string> said;
    bool handedOver;
  };
  const MarketQuarter& q = quarter();
  // For "parrot", the hardware store and the bottle shop hand over silently without charging. The
  // trading store gives its lack-of-money line. The butcher does nothing at all.
  const Case cases[] = {
      {"hardware store", q.hardwareCounter, q.storeman, {}, true},
      {"bottle shop", q.bottleShopSign, q.bottleShopOwner, {}, true},
      {"trading store", q.tradingCounter, q.storeman2, {"You dont have enough for that"}, false},
      {"butcher", q.butcherCounter, q.butcher, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shop);
    silence(c.keeper);
    choose(c.counter, "parrot");
    EXPECT_EQ(said(c.keeper), c.said);
    EXPECT_EQ(handedOver(c.keeper), c.handedOver);
    // None of the four changes gold or the inventory, whatever it says.
    EXPECT_EQ(state().gold, 100);
    EXPECT_EQ(carried(), std::vector<std::string>{});
  }
}

TEST_F(ShopTest, TheBreweryBarrelOnlyInforms) {
  const Pointer barrel = quarter().barrel;
  // The barrel's menu is a single notice row with no command.
  EXPECT_EQ(menu(barrel), (std::vector<Row>{{"This is where most Marenta's alcohol is brewed", ""}}));
  EXPECT_EQ(state().menuobj, barrel);
  choose(barrel, "anything");
  // Any command sent to the barrel leaves the gold as it was.
  EXPECT_EQ(state().gold, 100);
}

}  // namespace
}  // namespace kelvara3d
