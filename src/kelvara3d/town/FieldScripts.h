#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector3.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The life of the fields outside the walls: sheep that wander while the player is near, a shepherd who comes when
// the player stands still among his sheep and finally attacks, a second shepherd who walks the fields and warns of
// the bandit, a wild dog that eats, urinates and bites whoever comes too close, and three piles of kindling whose
// theft an unseen marksman punishes. `Coast` places the characters, rooms and piles, keeps the ones the handlers
// need here and calls the `listen...` operations, which add the handlers through `World::listen`.
//
// Owned by the world (its `scripts` map holds it); handlers hold it and the page weakly. The shepherd's 20 s check,
// the dog's attack delay and the kindling's health step are plain delays, which nothing but the page's close
// cancels. UI thread only; handlers print what fails inside them.
class FieldScripts : public platform::DynamicObject, public std::enable_shared_from_this<FieldScripts> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // The key of the world's `scripts` map that holds the fields' scripts.
  static constexpr const char* key = "fields";

  explicit FieldScripts(std::weak_ptr<StateKelvara3D> state);

  Pointer sheepFieldRoom;
  // Near the north sheep field, invisible until he comes; registered as a combatant only when he attacks.
  Pointer shepherd;
  Pointer wildDogRoom;
  Pointer wilddog;
  Pointer sheperd2;
  // Where the player stood at the last look of the north field's watch.
  terravox::engine::Vector3 watchedPosition;

  // The walk loop of "sheperd2": x, y, height, speed.
  static std::vector<std::vector<double>> shepherdRoute();

  void listenSheep(World& world, const Pointer& sheep);
  void listenSheepField(World& world);
  void listenSheperd2(World& world);
  void listenWildDog(World& world);
  void listenKindling(World& world, const Pointer& pile);

  void onSheep(const Pointer& sheep, bool entering);
  void onSheepField(bool entering);
  // One look of the north field's watch: the shepherd comes when the player has not moved since the last look.
  void sheepFieldTick();
  void onSheperd2(bool entering);
  void onWildDog(bool entering);
  void onWildDogRoom(bool entering);
  // The theft of one pile: it leaves the scene and goes into the inventory, and a shot costs a tenth of the health
  // some seconds later.
  void takeKindling(const Pointer& pile);

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
