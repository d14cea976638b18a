#pragma once

#include <cstdint>
#include <memory>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector2.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// What the people and props of the coast and of the defences do: the old sailor at the boat landing, the boat the
// player boards by walking into it, the diggers at the eastern fortifications and their revenge when one of them
// dies, the guard dozing in the knights' field tent and the battery's gunner, who fires at the buoy every 5 s while
// the player is near. `Coast` places the characters and props, keeps them here and calls the `listen...`
// operations, which add the handlers to their triggers through `World::listen` (so the world's close removes them).
//
// Owned by the world (its `scripts` map holds it); handlers hold it and the page weakly and do nothing once either
// is gone. Delayed steps are timers on the object they change, except the cannon's sound, which is a plain delay.
// UI thread only; handlers print what fails inside them.
class CoastScripts : public platform::DynamicObject, public std::enable_shared_from_this<CoastScripts> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // The key of the world's `scripts` map that holds the coast's scripts.
  static constexpr const char* key = "coast";

  explicit CoastScripts(std::weak_ptr<StateKelvara3D> state);

  // The characters and props the handlers use.
  Pointer drhector;
  Pointer shoveler;
  Pointer shoveler2;
  Pointer citizeniii;
  Pointer postulant3;
  Pointer knight23;
  Pointer firingCannon;
  Pointer muzzleFlash;
  Pointer splash;
  terravox::engine::Vector2 buoyPoint{472.31, 368.0};

  // The tent guard's last startle (game clock, ms; -1 before the first) and whether he sits.
  int64_t tentGuardLastStartle = -1;
  bool tentGuardSeated = true;

  // Handler registration, one per character or prop, each on the trigger that wakes it.
  void listenSailor(World& world);
  void listenBoat(World& world, const Pointer& boat);
  void listenDiggerChatter(World& world);
  // The "deadtrigger" listeners of all three diggers (each refers to the other two, so all three must exist).
  void listenDiggerDeaths(World& world);
  void listenTentGuard(World& world);
  void listenGunner(World& world);

  // The handlers themselves (entering true, leaving false).
  void onSailor(bool entering);
  void onBoat(bool entering, const Pointer& boat);
  void onDiggerChatter(const Pointer& digger, bool entering);
  // The revenge of the diggers: the first of "shoveler", "shoveler2", "citizeniii" that is neither the victim nor
  // dead attacks the player and speaks his line; nothing when all the others are dead.
  void cleobusAttack(const Pointer& victim);
  void onTentGuard(bool entering);
  void onGunner(bool entering);
  // One shot of the battery's cannon, its steps timed from now.
  void fireCannon();

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
