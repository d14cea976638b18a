#pragma once

#include "platform/Future.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The town district round the newsroom: the newsroom with its back room, where Simon's story starts, the first
// post office, the property office, the dog's and the child's courtyards, the prison with its guard and the
// prisoners' cell. Its slot of `Town` places them in that order and registers the scripts of `SpyHunt`,
// `TownCharacters` and `PropertyOffice` on them. It copies the praying citizen, the guard, the star-jumping citizen,
// the board model and the dog from the earlier districts (`World::templates`) and leaves its own templates there
// for the later ones: the property lady, the first post bag, the guard's sword and the shackled prisoner.
//
// Each place is built in turn, every load awaited; a place that cannot be built is printed and the next one is
// built, and the district then fails with std::runtime_error naming each failed place. UI thread only.
class NewsroomQuarter {
 public:
  static platform::Future<void> place(StateKelvara3D& state, World& world);
};

}  // namespace kelvara3d
