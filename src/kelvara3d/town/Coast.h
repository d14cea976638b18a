#pragma once

#include <memory>
#include <string>

#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The last of the town's districts: what lies outside the walls and on the coast. A sword and a dead parrot by
// the bandit's hideout, the boat landing with its old sailor and the boat the player can sail, the new
// fortifications in the far east with three diggers and two cannons, the knights' field tent with its dozing
// guard, the kindling in the far west, two sheep fields with their flock and a shepherd hiding nearby, the wild
// dog's field, the coastal battery with its gunner, his cannon and the buoy he aims at, and a second shepherd who
// walks the fields. The world start runs `place` as the town's "coast" slot, after the districts whose templates
// it copies (found in `World::templates` by their asset path; a missing one fails the step with its key).
//
// Its handlers live in `CoastScripts` and `FieldScripts`, which the world's `scripts` map holds under their keys.
// UI thread only. The returned future fails on a missing template or page field and on a model that cannot be
// loaded.
class Coast {
 public:
  static platform::Future<void> place(StateKelvara3D& state, World& world);
};

}  // namespace kelvara3d
