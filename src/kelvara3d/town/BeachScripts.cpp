/*
 * Drives the beach's small reactive scripts. The `listen` calls register distance-trigger
 * listeners through the world, each holding its target weakly, and the handlers act only when the
 * player enters. Crabs and fish start random walks, and the armourer gives a hint about the order
 * while the inventory holds a card. Each `listen` call checks its object up front and throws
 * `std::logic_error` if it is missing.
 */
#include "kelvara3d/town/BeachScripts.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/world/World.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"

namespace kelvara3d {

using terravox::BaseObject;

namespace {

// Any action that is not the boolean true, including one that is not a bool, counts as leaving.
bool entered(const terravox::engine::Event& event) {
  return event.action.isBool() && event.action.asBool();
}

}  // namespace

BeachScripts::BeachScripts(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

// `shared_from_this` needs the scripts already owned by a shared pointer; the listener keeps only
// a weak one, so the world's scripts decide their life.
void BeachScripts::listenCrabs(World& world, const Pointer& stableRoom) {
  if (!stableRoom) throw std::logic_error("the crabs need the stable room");
  world.listen(BaseObject::getDistanceTrigger(*stableRoom), "trigger",
               [weak = std::weak_ptr(shared_from_this())](terravox::engine::Event& event) {
                 if (const auto self = weak.lock()) self->crabsStroll(entered(event));
               });
}

// Each fish gets its own listener holding just that fish weakly; `fishSwim` is static, so the
// scripts themselves need not be alive.
void BeachScripts::listenFish(World& world, const Pointer& one) {
  if (!one) throw std::logic_error("no fish to listen to");
  world.listen(BaseObject::getDistanceTrigger(*one), "trigger",
               [item = std::weak_ptr(one)](terravox::engine::Event& event) {
                 if (const auto alive = item.lock()) fishSwim(alive, entered(event));
               });
}

void BeachScripts::listenOrderHint(World& world) {
  const auto state = state_.lock();
  // The armourer must already be set on the page when this is called.
  if (!state || !state->armourer) throw std::logic_error("the order hint needs the armourer");
  world.listen(BaseObject::getDistanceTrigger(*state->armourer), "trigger",
               [weak = std::weak_ptr(shared_from_this())](terravox::engine::Event& event) {
                 if (const auto self = weak.lock()) self->orderHint(entered(event));
               });
}

void BeachScripts::crabsStroll(bool entering) {
  // Every crab starts a fresh random walk with the walk clip, ending in idle; leaving the room
  // does nothing.
  if (!entering) return;
  for (const Pointer& crab : crabs) {
    terravox::Mob::randomwalk(crab, 0.1, 0.05, 0.1,
                              {.action = "walk", .actionduration = 0.5, .reset = true, .stopaction = "idle"});
  }
}

void BeachScripts::fishSwim(const Pointer& one, bool entering) {
  if (!entering) return;
  // No walking or stop clip: the fish keeps swimming.
  terravox::Mob::randomwalk(one, 0.5, 0.2, 0.9, {.actionduration = 0.5, .reset = true, .z = 0.1});
}

void BeachScripts::orderHint(bool entering) {
  const auto state = state_.lock();
  // The page and the armourer are checked again, since either can be gone by the time the trigger
  // fires.
  if (!entering || !state || !state->armourer) return;
  const auto& names = state->inventoryNames;
  // The hint is spoken only while the inventory holds an item named "card".
  if (std::find(names.begin(), names.end(), "card") == names.end()) return;
  terravox::Mob::setSpeech(state->armourer,
                           {"Do you have an order for me?", "I'm expecting one from Gerard at the acropolis"}, 80,
                           {.delay = std::nullopt, .scale = 0.4});
}

}  // namespace kelvara3d
