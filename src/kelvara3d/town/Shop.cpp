/*
 * Runs the shops of every variant. The factories differ in the variant they pass; the bottle shop
 * and the butcher fix both factors at 1, and information stores its lines and has no keeper.
 * `attachOpener` and `attachCommands` register listeners on the counter's touch trigger that own
 * the shop through `shared_from_this`, which each factory's `make_shared` makes valid. A tap runs
 * `open`, which rebuilds the rows with `menu` and hands them to `openPanel`. A chosen row comes
 * back to `command`, which sends it to one variant handler that changes gold and inventory through
 * the page and makes the keeper answer or animate.
 */
#include "kelvara3d/town/Shop.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/world/World.h"
#include "platform/Value.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/TouchTrigger.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d {

namespace {

using terravox::BaseObject;

// The bubble height of every shop answer.
constexpr double speechHeight = 80;
// The bottle button's "Drink" entry shows a glass (the icon font's U+F000).
constexpr const char* glassIcon = "\xef\x80\x80";

// Exact string match by linear search; it is used on inventory names and on saved object ids
// alike.
bool carries(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The positions held on the bottle button, first to last.
std::vector<size_t> bottlePositions(const StateKelvara3D& state) {
  // Entries are compared by pointer identity with `bottlebutton`, so only entries holding that
  // very button count. With no bottle button the list is empty, and positions come out in
  // ascending order.
  std::vector<size_t> positions;
  for (size_t i = 0; i < state.inventoryButtons.size(); ++i) {
    if (state.bottlebutton && state.inventoryButtons[i] == state.bottlebutton) positions.push_back(i);
  }
  return positions;
}

}  // namespace

// The page is taken weakly through `weak_from_this`, so if it is not shared-owned, `open`, `menu`
// and `command` all return without effect. The counter and keeper are held weakly too.
Shop::Shop(Variant variant, StateKelvara3D& state, const Pointer& counter, const Pointer& keeper, Look selected,
           double buyFactor, double sellFactor)
    : variant_(variant),
      state_(state.weak_from_this()),
      counter_(counter),
      keeper_(keeper),
      selected_(selected),
      buyFactor_(buyFactor),
      sellFactor_(sellFactor) {}

std::shared_ptr<Shop> Shop::fixedStock(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected,
                                       double buyFactor, double sellFactor) {
  return std::make_shared<Shop>(Variant::fixedStock, state, counter, keeper, selected, buyFactor, sellFactor);
}

std::shared_ptr<Shop> Shop::tradingStore(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected,
                                         double buyFactor, double sellFactor) {
  return std::make_shared<Shop>(Variant::tradingStore, state, counter, keeper, selected, buyFactor, sellFactor);
}

std::shared_ptr<Shop> Shop::bottleShop(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected) {
  // The factors are 1 because the bottle shop's and the butcher's prices come straight from
  // `drinks` and `butcherTable`.
  return std::make_shared<Shop>(Variant::bottleShop, state, counter, keeper, selected, 1.0, 1.0);
}

std::shared_ptr<Shop> Shop::butcher(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected) {
  return std::make_shared<Shop>(Variant::butcher, state, counter, keeper, selected, 1.0, 1.0);
}

std::shared_ptr<Shop> Shop::information(StateKelvara3D& state, Pointer counter, Look selected,
                                        std::vector<std::string> lines) {
  // With a null keeper, `say` and the keeper's animations have nobody to act on.
  auto shop = std::make_shared<Shop>(Variant::information, state, counter, nullptr, selected, 1.0, 1.0);
  shop->lines_ = std::move(lines);
  return shop;
}

void Shop::attachOpener(World& world) {
  const Pointer object = counter();
  // An expired counter counts as having no trigger. The throw comes before `listen`, so a failed
  // attach registers nothing.
  const auto trigger = object ? BaseObject::getTouchTrigger(*object) : nullptr;
  if (!trigger) throw std::invalid_argument("Shop: the counter has no touch trigger");
  // The lambda owns the shop, which therefore lives as long as this listener, until the world's
  // `close` removes it.
  world.listen(trigger, "trigger", [shop = shared_from_this()](terravox::engine::Event& event) {
    const auto tap = event.action.asObject<terravox::addons::WebPointerEvent>();
    if (!tap) return;
    shop->open(tap->clientX(), tap->clientY());
  });
}

void Shop::attachCommands(World& world) {
  // An information counter returns before the trigger check, so it never throws here.
  if (variant_ == Variant::information) return;
  const Pointer object = counter();
  const auto trigger = object ? BaseObject::getTouchTrigger(*object) : nullptr;
  if (!trigger) throw std::invalid_argument("Shop: the counter has no touch trigger");
  world.listen(trigger, "triggermenu", [shop = shared_from_this()](terravox::engine::Event& event) {
    // The row's "command" value arrives as a string; any other action is ignored.
    if (!event.action.isString()) return;
    shop->command(event.action.asString());
  });
}

void Shop::addGood(Good good) {
  goods_.push_back(std::move(good));
}

void Shop::open(double clientX, double clientY) {
  const auto state = state_.lock();
  const Pointer object = counter();
  if (!state || !object) return;
  // The butcher's panel sits at y 20; every other panel sits 40 above the tap. A tap at (200, 300)
  // gives (200, 260), or (200, 20) at the butcher.
  const double y = variant_ == Variant::butcher ? 20 : clientY - 40;
  openPanel(*state, object, selected_, clientX, y, menu());
}

void Shop::openPanel(StateKelvara3D& state, const Pointer& counter, Look selected, double x, double y,
                     std::vector<MenuEntry> entries) {
  BaseObject::highlight(counter, true, {.opacity = selected.opacity, .scale = selected.scale});
  // Position, rows and `menuobj` change in a single page update, so the panel never shows one
  // without the others.
  state.setState([&] {
    state.popupX = x;
    state.popupY = y;
    state.popupItems = std::move(entries);
    state.menuobj = counter;
  });
}

// Rebuilt on every open, so the rows follow the current inventory and stock. If the page is gone
// the menu is empty.
std::vector<MenuEntry> Shop::menu() const {
  const auto state = state_.lock();
  if (!state) return {};
  switch (variant_) {
    case Variant::fixedStock:
      return fixedStockMenu(*state);
    case Variant::tradingStore:
      return tradingStoreMenu(*state);
    // A drink row joins the label and the raw price, so riesling reads "White Riesling: 15.00"
    // with the command "riesling".
    case Variant::bottleShop: {
      std::vector<MenuEntry> entries;
      for (const Drink& drink : drinks()) {
        entries.push_back(MenuEntry{{"text", drink.label + priceText(drink.value)}, {"command", drink.word}});
      }
      return entries;
    }
    case Variant::butcher: {
      std::vector<MenuEntry> entries{MenuEntry{{"text", "Sell"}}};
      for (const ButcherRow& row : butcherTable()) {
        entries.push_back(MenuEntry{{"text", row.label}, {"command", row.word}});
      }
      return entries;
    }
    case Variant::information: {
      std::vector<MenuEntry> entries;
      for (const std::string& line : lines_) entries.push_back(MenuEntry{{"text", line}});
      return entries;
    }
  }
  // Reached only for a variant value outside the five listed.
  return {};
}

std::vector<MenuEntry> Shop::fixedStockMenu(const StateKelvara3D& state) const {
  // Every good gets a buy row whether or not the player holds it. A sell row appears only for
  // goods whose word is among the inventory names, and its command is the word plus "sell", such
  // as "torchsell".
  std::vector<MenuEntry> entries{MenuEntry{{"text", "Buy"}}};
  for (const Good& good : goods_) {
    entries.push_back(
        MenuEntry{{"text", good.buyLabel + priceText(StateKelvara3D::getBuyPrice(good.value, buyFactor_))},
                  {"command", good.word}});
  }
  entries.push_back(MenuEntry{{"text", "Sell"}});
  for (const Good& good : goods_) {
    if (!carries(state.inventoryNames, good.word)) continue;
    entries.push_back(
        MenuEntry{{"text", good.sellLabel + priceText(StateKelvara3D::getSellPrice(good.value, sellFactor_))},
                  {"command", good.word + "sell"}});
  }
  return entries;
}

std::vector<MenuEntry> Shop::tradingStoreMenu(const StateKelvara3D& state) const {
  // With no stock and an empty inventory the panel holds a single text row with no command.
  if (tradeStock.empty() && state.inventoryNames.empty()) {
    return {MenuEntry{{"text", "There is currently nothing to buy or sell"}}};
  }
  std::vector<MenuEntry> entries;
  if (!tradeStock.empty()) {
    entries.push_back(MenuEntry{{"text", "Buy"}});
    for (const StockEntry& entry : tradeStock) {
      entries.push_back(
          MenuEntry{{"text", entry.name + ": " + priceText(StateKelvara3D::getBuyPrice(entry.value, buyFactor_))},
                    {"command", entry.name}});
    }
  }
  if (!state.inventoryNames.empty()) {
    entries.push_back(MenuEntry{{"text", "Sell"}});
    // `inventoryValues` is read at the same index as `inventoryNames`. `!(value > 0)` also drops
    // NaN, so only items worth something are offered.
    for (size_t i = 0; i < state.inventoryNames.size(); ++i) {
      const double value = state.inventoryValues[i];
      if (!(value > 0)) continue;
      entries.push_back(MenuEntry{
          {"text", state.inventoryNames[i] + ": " + priceText(StateKelvara3D::getSellPrice(value, sellFactor_))},
          {"command", state.inventoryNames[i] + "sell"}});
    }
  }
  return entries;
}

void Shop::command(const std::string& chosen) {
  const auto state = state_.lock();
  if (!state) return;
  switch (variant_) {
    case Variant::fixedStock:
      fixedStockCommand(*state, chosen);
      return;
    case Variant::tradingStore:
      tradingStoreCommand(*state, chosen);
      return;
    case Variant::bottleShop:
      bottleShopCommand(*state, chosen);
      return;
    case Variant::butcher:
      butcherCommand(*state, chosen);
      return;
    case Variant::information:
      return;
  }
}

// The default -1 leaves the speech defaults' waits alone. A non-negative `minwait` is truncated to
// whole units and sets `randwait` to 0, so 4 gives minwait 4 and randwait 0.
void Shop::say(std::vector<std::string> lines, double minwait) const {
  const Pointer character = keeper();
  if (!character) return;
  terravox::SpeechOptions options{.delay = std::nullopt, .scale = 0.4};
  if (minwait >= 0) {
    options.minwait = static_cast<int64_t>(minwait);
    options.randwait = 0;
  }
  terravox::Mob::setSpeech(character, std::move(lines), speechHeight, options);
}

void Shop::fixedStockCommand(StateKelvara3D& state, const std::string& chosen) {
  // Buying any good already held is refused. A sell command ends in "sell", which is never an
  // inventory name, so sales pass this check.
  if (carries(state.inventoryNames, chosen)) {
    say({"You already have one of those"});
    return;
  }
  for (const Good& good : goods_) {
    if (chosen == good.word) {
      const double price = StateKelvara3D::getBuyPrice(good.value, buyFactor_);
      // If the player cannot afford the good, the keeper's refusal plays and the method returns
      // before the hand-over animation below.
      if (state.gold - price < 0) {
        if (const Pointer character = keeper()) state.actorCannotBuy(character);
        return;
      }
      state.setGold(state.gold - price);
      state.addInventory(good.word, good.button, good.value, good.word);
      break;
    }
    // A sale pays only for an item actually handed over: a stale or repeated row pays nothing.
    if (chosen == good.word + "sell") {
      if (state.removeInventory(good.word)) {
        state.setGold(state.gold + StateKelvara3D::getSellPrice(good.value, sellFactor_));
      }
      break;
    }
  }
  // The keeper's hand-over animation plays after a buy, after a sale and after a command that
  // matched no good.
  if (const Pointer character = keeper()) state.giveAnimation(character);
}

void Shop::tradingStoreCommand(StateKelvara3D& state, const std::string& chosen) {
  bool bought = false;
  // The first stock entry of that name that the player can afford is bought, and dearer entries of
  // the same name are skipped. The entry is copied before `erase` because erasing invalidates the
  // iterator.
  for (auto entry = tradeStock.begin(); entry != tradeStock.end(); ++entry) {
    if (entry->name != chosen) continue;
    const double price = StateKelvara3D::getBuyPrice(entry->value, buyFactor_);
    if (state.gold - price < 0) continue;
    const StockEntry item = *entry;
    tradeStock.erase(entry);
    state.setGold(state.gold - price);
    state.addInventory(item.name, item.button, item.value);
    bought = true;
    break;
  }
  // The sale credits one held item and hands over exactly that one (its button goes into the stock). Only items
  // of value are offered, so the first of the name with a value is the row the player chose.
  for (size_t i = 0; i < state.inventoryNames.size(); ++i) {
    if (state.inventoryNames[i] + "sell" != chosen || !(state.inventoryValues[i] > 0)) continue;
    const StockEntry item{state.inventoryNames[i], state.inventoryValues[i], state.inventoryButtons[i]};
    state.setGold(state.gold + StateKelvara3D::getSellPrice(item.value, sellFactor_));
    tradeStock.push_back(item);
    state.removeInventoryAt(i);
    if (const Pointer character = keeper()) state.giveAnimation(character);
    return;
  }
  if (bought) {
    if (const Pointer character = keeper()) state.giveAnimation(character);
    return;
  }
  // Reached when nothing was bought or sold, whether because every match was too dear or because
  // no row matched; either way the keeper says the line with a wait of at least 4.
  say({"You dont have enough for that"}, 4);
}

void Shop::bottleShopCommand(StateKelvara3D& state, const std::string& chosen) {
  // The check is on saved ids, so holding any "bottledrink" refuses every command, even one that
  // names no drink.
  if (carries(state.inventoryObjectIds, "bottledrink")) {
    say({"Sorry, we can only sell you one at a time"});
    return;
  }
  for (const Drink& drink : drinks()) {
    if (chosen != drink.word) continue;
    // Drink prices carry no factor. With 12 gold, beer (10) leaves 2 gold, while riesling (15)
    // brings the keeper's refusal.
    if (state.gold - drink.value < 0) {
      if (const Pointer character = keeper()) state.actorCannotBuy(character);
      return;
    }
    state.setGold(state.gold - drink.value);
    // Every drink goes onto the page's `bottlebutton` under the id "bottledrink". That shared
    // button is what `drink` and `dropBottle` look for, and the shared id is what the
    // one-at-a-time check tests.
    state.addInventory(drink.word, state.bottlebutton, drink.value, "bottledrink");
    break;
  }
  if (const Pointer character = keeper()) state.giveAnimation(character);
}

void Shop::butcherCommand(StateKelvara3D& state, const std::string& chosen) {
  const auto& table = butcherTable();
  // An unknown command returns silently, with no answer and no animation.
  const auto row = std::find_if(table.begin(), table.end(), [&](const ButcherRow& r) { return r.word == chosen; });
  if (row == table.end()) return;
  if (!carries(state.inventoryNames, row->carcass)) {
    say({row->refusal});
    return;
  }
  // `carries` has just confirmed the carcass is held. A wild dog pays 100 and brings two thank-you
  // lines; a crab pays 15, and with an empty `thanks` the butcher says nothing.
  state.setGold(state.gold + row->pay);
  state.removeInventory(row->carcass);
  if (!row->thanks.empty()) say(row->thanks);
  if (const Pointer character = keeper()) state.giveAnimation(character);
}

std::string Shop::priceText(double price) {
  char text[64];
  // Two decimals: 6 gives "6.00" and 12.5 gives "12.50". `snprintf` truncates to the 64-byte
  // buffer rather than writing past it.
  std::snprintf(text, sizeof text, "%.2f", price);
  return text;
}

const std::vector<Shop::Drink>& Shop::drinks() {
  static const std::vector<Drink> list{
      {"riesling", "White Riesling: ", 15},
      {"beer", "Porter Beer: ", 10},
      {"wine", "Gattinara Wine: ", 10},
  };
  return list;
}

const std::vector<Shop::ButcherRow>& Shop::butcherTable() {
  static const std::vector<ButcherRow> table{
      {"wilddog",
       "Agrios skylos (wild dog): 100",
       "corpse_wilddog",
       100,
       "You dont have any wild dog meat to sell",
       {"Thank you for wild dog meat.", "The farmers of Marenta will be pleased"}},
      {"crab", "Crab: 15", "corpse_crab", 15, "You dont have any crab to sell", {}},
      {"sheep", "Sheep: 15", "corpse_sheep", 15, "You dont have any lamb to sell", {}},
      {"dog",
       "Skylos (dog): 10",
       "corpse_dog",
       10,
       "You dont have any dog meat to sell",
       {"Thank you.", "Hope this isnt Rufus"}},
      {"cat", "Gatos (cat): 10", "corpse_cat", 10, "You dont have any cat meat to sell", {"Thank you. "}},
      {"rat",
       "Nyfitsa (rat): 5",
       "corpse_rat",
       5,
       "You dont have any rat meat to sell",
       {"Thank you for cleaning up the vermin in Marenta"}},
  };
  return table;
}

std::shared_ptr<InventoryButton> Shop::makeBottleButton(StateKelvara3D& state, Pointer bottle) {
  return std::make_shared<InventoryButton>(
      "icons/bottle.png",
      std::vector<InventoryButton::Entry>{{"Drop", "drop", "download"}, {"Drink", "drink", glassIcon}},
      [weak = state.weak_from_this(), item = std::weak_ptr(bottle)](const std::string& choice) {
        const auto state = weak.lock();
        if (!state) return;
        if (choice == "drink") drink(*state);
        if (choice == "drop") dropBottle(*state, item.lock());
      },
      bottle);
}

void Shop::drink(StateKelvara3D& state) {
  // The positions are found first and taken out from the last, so each removal leaves the earlier ones in place.
  const std::vector<size_t> positions = bottlePositions(state);
  for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
    terravox::Sound::play("sounds/burp.wav", 0.2);
    // The factor is chosen per entry. Entries are handled from the last, so health 40 with [beer,
    // riesling] gives 40 × 1.5 = 60, then 60 × 1.25 = 75. Each entry plays its own burp and shows
    // its own toast.
    const double factor = state.inventoryNames[*position] == "riesling" ? 1.5 : 1.25;
    state.setHealth(state.health * factor);
    state.removeInventoryAt(*position);
    state.toast("You feel a little tipsy");
  }
}

void Shop::dropBottle(StateKelvara3D& state, const Pointer& bottle) {
  // An expired bottle skips the scene steps, but its inventory entries are still removed below.
  if (bottle) {
    if (state.scene) state.scene->add(bottle);
    terravox::Space::placeBeforeCamera(bottle, 1);
    BaseObject::highlight(bottle, true);
    BaseObject::deselectHighLight(*bottle);
    // The bottle's select node is added to the scene only when it exists and is not already a
    // child of the scene.
    if (const Pointer copy = terravox::ObjectExtra::getNode(*bottle, terravox::ObjectExtra::select);
        copy && state.scene && copy->parent() != state.scene.get()) {
      state.scene->add(copy);
    }
  }
  const std::vector<size_t> positions = bottlePositions(state);
  // Removal runs from the last position, so each `removeInventoryAt` leaves the earlier positions
  // valid.
  for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
    state.removeInventoryAt(*position);
  }
  if (bottle) terravox::Space::readdObjFromHide(bottle);
}

}  // namespace kelvara3d
