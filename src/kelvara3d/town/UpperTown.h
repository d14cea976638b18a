#pragma once

#include "platform/Future.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The upper town and the acropolis, as the world start places them: two residents' houses with Trixie and her
// neighbour, two townsfolk walking the main street, the acropolis walkway with the joker and his flute, the stoa
// with the teacher knight, idle knights and the cat, the knights' quarters with their desk, bunk, relics, hauberks
// and the job knight, the Propylaea and the Stoa of Psithyros. It makes the rooms, characters, props, lights and
// fires in a fixed order (which fixes the order of registrations), sets the page's `trixie`, `knight22`,
// `postulant`, `jobknight` and `roomQuartersdoorway`, and hands the scripts' objects to `ArmourOrderJob` and
// `AcropolisResidents`, which the world keeps in `World::scripts`.
//
// It copies templates of earlier districts from `World::templates` (by their asset path) and shares the
// armourer's clips; a missing one fails the placement with std::runtime_error naming it, which the world start
// reports before it goes on. Load failures fail it with the loader's error. UI thread only.
class UpperTown {
 public:
  static platform::Future<void> place(StateKelvara3D& state, World& world);
};

}  // namespace kelvara3d
