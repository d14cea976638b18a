#pragma once

#include <memory>

#include "platform/Future.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The first district of the town: the beach stable where a new player starts (the guide Amon, the hired horse with
// its saddle, a welcome sign, crabs on the sand and fish in the shallows), the player's own horse and the templates
// other districts copy (the armourer and his clips, the dog, the corpse), and the lower town's first two shops, the
// armour shop and the gaming room.
//
// `place` fills the district's slot of `Town`: it walks its tables of rooms, characters and props in a fixed order,
// awaiting each load before the next, so the random draws and the registrations in the strikable register always
// come in the same order. It stores the page fields it owns (`armourer`, `amon`, `horse`, `horse2`, `corpse`), puts
// every object that later districts copy into `World::templates` under the asset path it was made from, and wires
// the district's scripts (`HorseRides`, `BeachScripts`), which it keeps in `World::scripts`.
//
// UI thread only. A load that fails fails the returned future (the world start reports the step and goes on).
class BeachStable {
 public:
  static platform::Future<void> place(StateKelvara3D& state, World& world);

  // Keys of the district's scripts in `World::scripts`.
  static constexpr const char* horseRidesKey = "horseRides";
  static constexpr const char* beachScriptsKey = "beachScripts";
};

}  // namespace kelvara3d
