#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class InventoryButton;
class World;

// The town's trade menus: one `Shop` per counter, the prop the player taps (a pile of newspapers, a sign, a joint
// of meat, a barrel), with the shopkeeper who answers and hands the goods over. Tapping the counter opens the
// page's pop-up panel with the shop's rows (`open`); the chosen row's command comes back to the counter's touch
// trigger and is carried out by `command`, which moves gold and inventory through the page's rules and makes the
// keeper speak. One class serves every variant:
// - fixed stock: goods as rows (word, buy and sell labels, value, the inventory button of the shop's own object);
//   the hardware store, the armour shop and the weapons shop;
// - trading store: buys anything of value and sells it back from `tradeStock`;
// - bottle shop: three drinks on the shared bottle button (`makeBottleButton`, `drink`, `dropBottle`);
// - butcher: buys carcasses from `butcherTable`;
// - information: a counter whose menu only shows text rows and has no command handler.
// `openPanel` is the common opener, also for counters with menus of their own (the bank).
//
// The district's placement makes the shop, then attaches its listeners (`attachOpener`, `attachCommands`) at the
// steps where its order puts them; the listeners are registered through `World::listen` (so the world's `close`
// removes them) and hold the shop, while the shop holds the page, counter and keeper only weakly: nothing needs to
// keep a Shop alive but its counter. UI thread only. `attachOpener` and `attachCommands` throw
// std::invalid_argument when the counter has no touch trigger; nothing else throws.
class Shop : public std::enable_shared_from_this<Shop> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  enum class Variant { fixedStock, tradingStore, bottleShop, butcher, information };

  // The counter's highlight while its menu is open.
  struct Look {
    double scale = 1.05;
    double opacity = 1.0;
  };

  // One row of a fixed-stock shop. The word is the command, the inventory name and the saved id at once; the
  // labels stand before the price in the buy and sell rows ("Torch: " and "Torch "); the value is whole gold; the
  // button is the inventory button of the shop's own object of that kind.
  struct Good {
    std::string word;
    std::string buyLabel;
    std::string sellLabel;
    double value = 0;
    std::shared_ptr<InventoryButton> button;
  };

  // One item the trading store has bought in.
  struct StockEntry {
    std::string name;
    double value = 0;
    std::shared_ptr<InventoryButton> button;
  };

  // One drink of the bottle shop: its command, the label before its price, its price (no factor).
  struct Drink {
    std::string word;
    std::string label;
    double value = 0;
  };

  // One row of the butcher's table: the command, the row's text, the carried carcass's name, the pay (no factor),
  // what he says without the carcass and after buying it (possibly nothing).
  struct ButcherRow {
    std::string word;
    std::string label;
    std::string carcass;
    double pay = 0;
    std::string refusal;
    std::vector<std::string> thanks;
  };

  // A shop of goods with fixed stock: add its goods with `addGood`.
  static std::shared_ptr<Shop> fixedStock(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected,
                                          double buyFactor, double sellFactor);
  // The trading store, its stock empty.
  static std::shared_ptr<Shop> tradingStore(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected,
                                            double buyFactor, double sellFactor);
  // The bottle shop (the drinks of `drinks`); the counter is its sign.
  static std::shared_ptr<Shop> bottleShop(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected);
  // The butcher (the rows of `butcherTable`); his panel stands at the tap's x and at y 20.
  static std::shared_ptr<Shop> butcher(StateKelvara3D& state, Pointer counter, Pointer keeper, Look selected);
  // A counter whose menu is these text rows and nothing else.
  static std::shared_ptr<Shop> information(StateKelvara3D& state, Pointer counter, Look selected,
                                           std::vector<std::string> lines);

  // Registers the menu opener ("trigger" on the counter's touch trigger).
  void attachOpener(World& world);
  // Registers the command handler ("triggermenu" on the counter's touch trigger); an information counter has none,
  // so this does nothing for it.
  void attachCommands(World& world);

  // Appends a good to a fixed-stock shop's rows (in menu order).
  void addGood(Good good);

  // What the opener does for a tap at view (x, y): the counter's selected highlight, then the panel with `menu`.
  void open(double clientX, double clientY);
  // The shop's menu rows as they stand now.
  std::vector<MenuEntry> menu() const;
  // What the command handler does with a chosen command.
  void command(const std::string& chosen);

  // The common opener: shows the counter's highlight in its selected look and, in one page update, places the
  // panel at (x, y), fills it with `entries` and makes the counter the page's `menuobj`.
  static void openPanel(StateKelvara3D& state, const Pointer& counter, Look selected, double x, double y,
                        std::vector<MenuEntry> entries);
  // A price as the menus write it: two decimals ("6.00").
  static std::string priceText(double price);

  static const std::vector<Drink>& drinks();
  static const std::vector<ButcherRow>& butcherTable();

  // The one inventory button of every bought drink and of the shop's bottle `bottle`: "Drop" and "Drink". The
  // page keeps it as `bottlebutton`.
  static std::shared_ptr<InventoryButton> makeBottleButton(StateKelvara3D& state, Pointer bottle);
  // "Drink": every entry on the bottle button is drunk (a burp, health x 1.5 for riesling and x 1.25 otherwise),
  // then "You feel a little tipsy".
  static void drink(StateKelvara3D& state);
  // "Drop": the shop's bottle on the ground 1 ahead of the player, every entry on the bottle button gone.
  static void dropBottle(StateKelvara3D& state, const Pointer& bottle);

  Variant variant() const { return variant_; }
  double buyFactor() const { return buyFactor_; }
  double sellFactor() const { return sellFactor_; }
  const std::vector<Good>& goods() const { return goods_; }
  Pointer counter() const { return counter_.lock(); }
  Pointer keeper() const { return keeper_.lock(); }

  // The trading store's stock, in the order it was bought in; kept in memory only, shared by every visit.
  std::vector<StockEntry> tradeStock;

  Shop(Variant variant, StateKelvara3D& state, const Pointer& counter, const Pointer& keeper, Look selected,
       double buyFactor, double sellFactor);

 private:
  std::vector<MenuEntry> fixedStockMenu(const StateKelvara3D& state) const;
  std::vector<MenuEntry> tradingStoreMenu(const StateKelvara3D& state) const;
  void fixedStockCommand(StateKelvara3D& state, const std::string& chosen);
  void tradingStoreCommand(StateKelvara3D& state, const std::string& chosen);
  void bottleShopCommand(StateKelvara3D& state, const std::string& chosen);
  void butcherCommand(StateKelvara3D& state, const std::string& chosen);
  void say(std::vector<std::string> lines, double minwait = -1) const;

  Variant variant_;
  std::weak_ptr<StateKelvara3D> state_;
  std::weak_ptr<terravox::engine::Object3D> counter_;
  std::weak_ptr<terravox::engine::Object3D> keeper_;
  Look selected_;
  double buyFactor_ = 1;
  double sellFactor_ = 1;
  std::vector<Good> goods_;
  std::vector<std::string> lines_;
};

}  // namespace kelvara3d
