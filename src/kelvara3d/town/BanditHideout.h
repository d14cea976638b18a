#pragma once

#include "platform/Future.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The bandit's hideout outside the town, placed after the upper town: its room, the bandit who receives Simon's
// notes, three rocks, and the bandit's handlers of the spy hunt (`SpyHunt`). Setting `loadedbandit` lets a Simon
// waiting to join him come over. Copies the beggar's actor from `World::templates` and fails with
// std::runtime_error when it is missing. UI thread only.
class BanditHideout {
 public:
  static platform::Future<void> place(StateKelvara3D& state, World& world);
};

}  // namespace kelvara3d
