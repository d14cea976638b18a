#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class Shop;
class StateKelvara3D;
class World;

// The beach stable district's other scripts: the crabs and fish of the beach start wandering when the player comes
// near and the armourer asks for the armour order while the player carries its card. It also keeps the district's
// trade menus (`Shop`): the armour shop's, and the gaming room's two notices.
//
// `BeachStable` makes one per world and fills in the objects as it places them; each `listen...` registers one
// listener through the world (so the world's close removes it). The world keeps the scripts in `World::scripts`;
// listeners hold them, and the page, weakly. UI thread only; throws nothing but `std::logic_error` from a
// `listen...` call whose object is missing.
class BeachScripts : public platform::DynamicObject, public std::enable_shared_from_this<BeachScripts> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  explicit BeachScripts(std::weak_ptr<StateKelvara3D> state);

  // The crabs stroll when the player enters the stable room.
  void listenCrabs(World& world, const Pointer& stableRoom);
  // The fish swims when the player comes within its box.
  void listenFish(World& world, const Pointer& fish);
  // The armourer asks for the order when the player comes within his box.
  void listenOrderHint(World& world);

  void crabsStroll(bool entering);
  static void fishSwim(const Pointer& fish, bool entering);
  void orderHint(bool entering);

  // The three crab copies, in the order they were placed.
  std::vector<Pointer> crabs;
  // The four fish copies.
  std::vector<Pointer> fish;

  // The armour shop's trade menu on its sign, and the gaming room's two notices.
  std::shared_ptr<Shop> armourShop;
  std::shared_ptr<Shop> blackjackNotice;
  std::shared_ptr<Shop> jackpotNotice;

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
