#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {

class InventoryButton;
class StateKelvara3D;
class World;

// The story of the knights' quarters on the acropolis: the job knight at his desk briefs a newcomer who walks
// into the grand stoa and hands over the whistle that calls the guide, then offers a job (carry an order for
// armour to the armourer), which the player accepts with the Nod button. The order card goes to the armourer
// through the card's inventory menu (`givefunc`), the receipt comes back, and the knight pays 100 gold. He also
// guards the two hauberks lying in the quarters.
//
// The upper town's placement (`UpperTown`) builds the objects, fills the fields below and calls `listen`; the
// world keeps the job in `World::scripts` under `key` for its life. The handlers hold the page and the job weakly
// and do nothing once either is gone. Timers of the knight's own (briefing, speech, walks, gestures) go when his
// timers are cleared; the 20 s after the whistle, the Nod offer's 20 s, the hauberk alarm's 10 s and the payment
// run as the page's plain delays, which only the page's close cancels (a payment still pending is then added by
// the page's gold rules). UI thread only; the handlers print what fails inside them.
class ArmourOrderJob : public platform::DynamicObject, public std::enable_shared_from_this<ArmourOrderJob> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // Where the world keeps the job.
  static constexpr const char* key = "armourOrderJob";
  // The knight's seat, where every walk of his ends.
  static constexpr double homeX = 430.53;
  static constexpr double homeY = 278.81;
  static constexpr double homeHeading = 225;

  ArmourOrderJob(std::weak_ptr<StateKelvara3D> state, std::weak_ptr<World> world);

  // The job has been paid (saved as "donejob").
  bool jobDone = false;
  // The knight is guarding a hauberk; his own trigger is ignored meanwhile.
  bool hauberkAlarm = false;
  // The order card's model, later also the receipt's.
  Pointer orderCard;
  // The card's read button, given to the inventory on the nod.
  std::shared_ptr<InventoryButton> orderCardButton;
  // The room whose entry starts the briefing, the doorway where the Nod is offered, and the two hauberks.
  Pointer grandStoaRoom;
  Pointer quartersDoorway;
  Pointer hauberk1;
  Pointer hauberk2;
  // The job knight (also the page's `jobknight`).
  std::shared_ptr<terravox::engine::Group> knight;

  // Registers the handlers on the rooms', the knight's and the hauberks' triggers (through the world, so its
  // close removes them).
  void listen(World& world);

  // The handlers, as the triggers call them.
  void grandStoaTrigger(bool entered);
  void knightTrigger(bool entered);
  void doorwayTrigger(bool entered);
  void nodded();
  void givefunc();
  void takeFirstHauberk();
  void takeSecondHauberk();

  // Whether `room` is the one in which the card can be handed over: the armour shop's, which the beach district
  // makes at this point.
  static constexpr double armourShopX = 384.26;
  static constexpr double armourShopY = 264.9;
  static bool isArmourShopRoom(const Pointer& room);

 private:
  platform::Future<void> briefing();
  void handOverWhistle();
  // The walk back to the seat; on leaving the grand stoa only when he is more than 0.2 away from it.
  platform::Future<void> returnToSeat(bool onLeaving);
  void offerJob();
  void pay();

  std::weak_ptr<StateKelvara3D> state_;
  std::weak_ptr<World> world_;
};

}  // namespace kelvara3d
