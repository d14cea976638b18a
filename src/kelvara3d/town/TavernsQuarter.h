#pragma once

#include <memory>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/FireEffect.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class SecondPostOffice;
class Smithy;
class StateKelvara3D;
class Taverns;
class WeaponsShop;
class World;

// The town's district of the two taverns (The Shepherds Baah and The Smelly Bottle), the smithy, the second post
// office, the soup kitchen and the weapons shop: `place` builds its rooms, people and props in six steps, in
// that order, and registers the scripts of `Taverns`, `Smithy`, `SecondPostOffice` and `WeaponsShop` on their
// triggers. It copies templates of the earlier districts (the guide's actor, the beggar's textured copy, the old
// lady's, property lady's, citizen's and star-jumper's actors, the board model, the first post bag and the guard's
// sword) and leaves the knight2 actor as a template for the later ones.
//
// The world start runs `place` as one of the town's districts. One object per world, kept in the world's script
// state under `key`: it owns the four scripts, the rooms and the forge fire. A step whose template is missing (its
// district was not placed) or whose asset does not load is reported on the console, and the next step is still
// built. UI thread only.
class TavernsQuarter : public platform::DynamicObject {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  static constexpr const char* key = "tavernsquarter";

  // Builds the district into the page's scene and keeps its object in `world`.
  static platform::Future<void> place(StateKelvara3D& state, World& world);
  // The district's object of this world, or null before it is placed.
  static std::shared_ptr<TavernsQuarter> of(const World& world);

  std::shared_ptr<Taverns> taverns;
  std::shared_ptr<Smithy> smithy;
  std::shared_ptr<SecondPostOffice> postOffice;
  std::shared_ptr<WeaponsShop> weaponsShop;

  Pointer shepherdsBaahRoom;
  Pointer smellyBottleRoom;
  Pointer smithyRoom;
  Pointer postOfficeRoom;
  Pointer soupKitchenRoom;
  Pointer weaponsShopRoom;
  // The knight of The Shepherds Baah and the free bowl of soup of the soup kitchen.
  Pointer knight;
  Pointer freeSoup;
  // The soup bowl and the plate of cheese as loaded, before the first table labels them: the second table and the
  // free soup are copies of these.
  Pointer soupBowlModel;
  Pointer cheeseModel;
  std::shared_ptr<terravox::FireEffect> forgeFire;
};

}  // namespace kelvara3d
