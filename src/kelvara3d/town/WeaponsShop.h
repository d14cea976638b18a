#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class InventoryButton;
class Shop;
class StateKelvara3D;

// The weapons shop's scripts: the weaponer sells and buys back a sword and a battleaxe through the menu of his
// sign (a fixed-stock `Shop`, buy factor 1.2 and sell factor 0.8), and a display sword lies on its stand, which
// the player may take up and try but not carry out of the shop: leaving with it puts it back.
//
// `TavernsQuarter` places the shop, fills the fields below and registers the handlers; they hold this object and
// the page state weakly. Owns shared handles to the nodes and the shop. The taken flag lives as long as the world.
// UI thread only; throws nothing.
class WeaponsShop {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // Where the display sword lies when it is not taken.
  static constexpr double standX = 383.42;
  static constexpr double standY = 271.2;

  explicit WeaponsShop(std::weak_ptr<StateKelvara3D> state);

  Pointer weaponer;
  Pointer sign;
  Pointer displaySword;
  Pointer battleaxe;
  std::shared_ptr<InventoryButton> swordButton;
  std::shared_ptr<InventoryButton> battleaxeButton;
  std::shared_ptr<Shop> shop;
  double buyFactor = 1.2;
  double sellFactor = 0.8;
  double swordValue = 100;
  double battleaxeValue = 100;
  bool swordTaken = false;

  // The sign's "triggermenu": the fixed-stock trade.
  void trade(const platform::Value& command);
  // The shop room's trigger.
  void room(bool entering);
  // The display sword's "triggermenu": the player takes it up, unless it is hidden or in his hand already.
  void takeSword();

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
