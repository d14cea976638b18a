#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class InventoryButton;
class StateKelvara3D;
class World;

// The people of the upper town and the acropolis outside the armour order job: Trixie and her neighbour chat to
// passers-by, two townsfolk walk a loop along the main street while the player is near, the joker of the walkway
// tells his jokes and leaves his flute to be played, the teacher knight of the stoa gives a fencing lesson, and the
// stoa's cat wanders until somebody kills it.
//
// The upper town's placement (`UpperTown`) fills the fields, makes the flute's menu with `fluteButton` and calls
// `listen`; the world keeps the residents in `World::scripts` under `key` for its life. Handlers hold the page and
// the residents weakly and do nothing once either is gone. UI thread only; the handlers print what fails inside
// them.
class AcropolisResidents : public platform::DynamicObject, public std::enable_shared_from_this<AcropolisResidents> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // Where the world keeps the residents.
  static constexpr const char* key = "acropolisResidents";

  explicit AcropolisResidents(std::weak_ptr<StateKelvara3D> state);

  // The walkers' closed routes (x, y), walked at 0.2 from a random way-point on.
  static const std::vector<std::pair<double, double>>& storemanRoute();
  static const std::vector<std::pair<double, double>>& smithyRoute();

  Pointer trixie;
  Pointer trixie3;
  Pointer storemanii;
  Pointer smithyii;
  Pointer fluteresident;
  Pointer flute;
  Pointer knight22;
  Pointer postulant2;
  Pointer cat;
  Pointer acropolisStoaRoom;

  // The flute's inventory button: Play and Drop.
  std::shared_ptr<InventoryButton> fluteButton();

  // Registers every handler on the characters' triggers (through the world, so its close removes them).
  void listen(World& world);

  // The handlers, as the triggers and the flute's menu call them.
  void trixieTrigger(bool entered);
  void trixie3Trigger(bool entered);
  void walkerTrigger(const Pointer& walker, const std::string& name, bool entered);
  void fluteResidentTrigger(bool entered);
  void teacherTrigger(bool entered);
  void catTrigger(bool entered);
  void catDied();
  void fluteMenu(const std::string& choice);

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
