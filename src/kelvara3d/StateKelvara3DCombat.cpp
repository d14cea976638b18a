// Characters the player can strike: the register, their health, the citizens' answer to a blow, their attacks on
// the player and their death. Per-character state lives in the character's `extra` map under "health", "dead",
// "getcorpse", "corpsename", "deathsoundpath" and "attacktimer"; "strucktrigger" and "deadtrigger" come through
// its custom trigger.
#include <algorithm>
#include <memory>
#include <string>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/detail/ExtraValue.h"
#include "kelvara3d/detail/Health.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/CustomTrigger.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d {

using terravox::Actor;
using terravox::BaseObject;
using terravox::Mob;
using terravox::PlainDelays;
using terravox::Space;
using terravox::Timer;
using terravox::engine::Object3D;

namespace {

// Damage of one blow to the player before any armour; getActorDamage scales it down.
constexpr double kActorBlow = 0.2;
// Each armour piece carried multiplies the blow by this factor: a hauberk alone gives 0.2 × 0.7 =
// 0.14, and a hauberk with a helmet gives 0.2 × 0.7 × 0.7 = 0.098.
constexpr double kArmourFactor = 0.7;

// Linear search for an exact name, used on the inventory's names.
bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the character, or a node it hangs under, is hidden: nobody strikes the player unseen.
bool hidden(const Object3D& character) {
  // Climbs through parent() to the root, so a visible character inside a hidden group still counts
  // as hidden.
  for (const Object3D* node = &character; node != nullptr; node = node->parent()) {
    if (!node->visible) return true;
  }
  return false;
}

}  // namespace

// Registers a strikeable character and records its death settings in extra: actorDie reads
// "getcorpse" and "deathsoundpath", and makeBodyTakeable reads "corpsename".
void StateKelvara3D::addnpc(const std::shared_ptr<Object3D>& npc, const std::string& corpsename, bool getcorpse,
                            std::optional<std::string> deathsoundpath) {
  npcs.push_back(npc);
  npc->extra["getcorpse"] = getcorpse;
  npc->extra["corpsename"] = corpsename;
  // An empty corpse name leaves the mob's current name unchanged.
  if (!corpsename.empty()) Mob::setName(*npc, corpsename);
  // Without a path no "deathsoundpath" is stored, and the character dies silently.
  if (deathsoundpath) npc->extra["deathsoundpath"] = *deathsoundpath;
}

// Citizens never leave a takeable corpse and always use the shared death sound. The strike
// listener holds weak pointers, so it keeps neither the page nor the character alive, and it
// ignores a blow once either is gone.
void StateKelvara3D::addcitizennpc(const std::shared_ptr<Object3D>& npc, const std::string& name, bool fightsback) {
  addnpc(npc, name, false, std::string("sounds/die.mp3"));
  BaseObject::setCustomTrigger(*npc);
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  std::weak_ptr<Object3D> weakNpc = npc;
  BaseObject::getCustomTrigger(*npc)->addEventListener(
      "strucktrigger", [weakState, weakNpc, fightsback](terravox::engine::Event&) {
        auto state = weakState.lock();
        auto citizen = weakNpc.lock();
        if (!state || !citizen) return;
        guarded("struck citizen", [&] {
          // A citizen that fights back loses the player's damage on each blow. At zero or below it
          // dies; otherwise it starts its attack loop, which actorAttack refuses to start twice.
          if (fightsback) {
            setActorHealth(*citizen, getActorHealth(*citizen) - getYouDamage());
            if (getActorHealth(*citizen) <= 0) {
              // Its timers and actions are cleared before the death sequence, so any attack loop
              // already running stops at once.
              BaseObject::clearAll(*citizen);
              state->actorDie(citizen);
              // Once dead, it no longer reacts when the player comes near.
              BaseObject::disableDistanceTrigger(*citizen);
            } else {
              state->actorAttack(citizen);
            }
            return;
          }
          // A peaceful citizen knocks the player out: the after-death view or prison, with equal chance.
          Space::faceObjectLerp(citizen, state->camera, 1);
          Actor::playActionThen(citizen, "punch", "idle", {.duration = 1, .durationthen = 2});
          state->youDie();
          // A Math::random() result of 0.5 or more sends the player to the end view with no
          // health; a lower result leaves half health and goes to prison.
          if (terravox::Math::random() >= 0.5) {
            state->setHealth(0);
            state->endo();
          } else {
            state->setHealth(0.5);
            state->toPrison();
          }
        });
      });
}

// Knights are citizens that never fight back, so striking one always knocks the player out.
void StateKelvara3D::addknightnpc(const std::shared_ptr<Object3D>& npc, const std::string& name) {
  addcitizennpc(npc, name, false);
}

void StateKelvara3D::setActorHealth(Object3D& npc, double value) {
  // The value is stored already clamped by clampHealth, so every later read sees the clamped
  // value.
  npc.extra["health"] = detail::clampHealth(value);
}

double StateKelvara3D::getActorHealth(const Object3D& npc) {
  const auto& value = detail::extraValue(npc, "health");
  // A character never given a health number counts as unhurt, at 1.0.
  return value.isNumber() ? value.asDouble() : 1.0;
}

bool StateKelvara3D::actorIsDead(const Object3D& npc) {
  return Actor::isDead(npc);
}

bool StateKelvara3D::actorIsAttacking(const Object3D& npc) {
  // The loop counts as running only while the timer stored under "attacktimer" is still among the
  // character's timers. Once it leaves that list a new attack can start, even though the extra
  // entry remains.
  const auto timer = detail::extraValue(npc, "attacktimer").asObject<Timer>();
  if (!timer) return false;
  for (const auto& listed : BaseObject::getTimers(npc)) {
    if (listed == timer) return true;
  }
  return false;
}

void StateKelvara3D::actorAttack(const std::shared_ptr<Object3D>& npc, const std::string& attackaction) {
  // This check allows one attack loop per character, so a blow during an attack changes nothing.
  if (actorIsDead(*npc) || actorIsAttacking(*npc)) return;
  Space::faceObjectAlways(npc, camera);
  Mob::placeBeforeCamera(npc, 0.4, "idle", {.speed = 0.2});
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  std::weak_ptr<Object3D> weakNpc = npc;
  // The callback cannot name its own timer while it is being built, so it shares this holder,
  // which is filled just after creation. The holder is weak, so the callback does not keep its own
  // timer alive.
  auto timer = std::make_shared<std::weak_ptr<Timer>>();
  // On each period the attacker either cancels its timer if dead, walks back before the camera if
  // more than 0.5 away in 2D, or else strikes, provided the player has health left and the
  // attacker is not hidden.
  auto attack = Timer::periodic(5000, [weakState, weakNpc, attackaction, timer] {
    auto state = weakState.lock();
    auto attacker = weakNpc.lock();
    if (!state || !attacker) return;
    const double distance = Space::getDistanceBetweenObjs2D(*state->camera, *attacker);
    if (actorIsDead(*attacker)) {
      if (auto self = timer->lock()) self->cancel();
    } else if (distance > 0.5) {
      Mob::placeBeforeCamera(attacker, 0.4, "idle", {.speed = 0.2});
    } else if (state->health > 0 && !hidden(*attacker)) {
      Actor::playActionThen(attacker, attackaction, "idle", {.duration = 1, .durationthen = 2});
      state->youStruck();
      state->setHealth(state->health - state->getActorDamage());
      // Once a blow brings the player to 0 or below, this attacker stops its timer.
      if (state->health <= 0) {
        state->toast("Your life force drifts away from you...");
        state->youDie();
        state->endo(10);
        if (auto self = timer->lock()) self->cancel();
      }
    }
  });
  *timer = attack;
  BaseObject::addTimer(*npc, attack);
  // Stored so that actorIsAttacking can recognise this loop.
  npc->extra["attacktimer"] = attack;
}

double StateKelvara3D::getActorDamage() const {
  double damage = kActorBlow;
  // holds only tests presence, so several hauberks reduce the blow no more than one.
  if (holds(inventoryNames, "hauberk")) damage *= kArmourFactor;
  if (holds(inventoryNames, "helmet")) damage *= kArmourFactor;
  return damage;
}

void StateKelvara3D::youStruck() {
  // A backward jolt and a forward jolt of equal size, so the camera ends where it began.
  Space::objForward(camera, -0.05, 0.6);
  Space::objForward(camera, 0.05, 0.7);
}

void StateKelvara3D::actorDie(const std::shared_ptr<Object3D>& npc) {
  // Only the key's presence is tested, so a second death call for the same character does nothing.
  if (npc->extra.contains(terravox::ObjectExtra::dead)) return;
  npc->extra[terravox::ObjectExtra::dead] = true;
  BaseObject::clearAll(*npc);
  // A walk's leg along the ground outlives clearAll; a new surface lerp of no time to where the body is replaces it,
  // so the body stops where it fell.
  const auto& legs = Space::lerpObjectsSurface();
  const auto leg = terravox::ObjectExtra::getVector(*npc, terravox::ObjectExtra::lerpSurfaceFinalPos);
  if (leg && std::find(legs.begin(), legs.end(), npc) != legs.end()) {
    const auto here = Space::localToWorldObj(*npc);
    Space::worldToLocalSurfaceOnlyObjLerp(npc, here.x, here.y, leg->z, 0);
  }
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  std::weak_ptr<Object3D> weakNpc = npc;
  // The death clip and sound begin after a delay of 200. evenIfDead lets the clip play although
  // the dead flag is already set, and the sound waits a further 0.5.
  PlainDelays::start(200, [weakState, weakNpc] {
    auto state = weakState.lock();
    auto dying = weakNpc.lock();
    if (!state || !dying) return;
    Actor::playActionThen(dying, "die", "dead", {.duration = 1, .durationthen = 2, .evenIfDead = true});
    const auto& sound = detail::extraValue(*dying, "deathsoundpath");
    if (sound.isString()) terravox::Sound::play(sound.asString(), 1, {.delay = 0.5});
  });
  // Only characters with a "deadtrigger" listener are told of their death.
  if (BaseObject::hasCustomTrigger(*npc, "deadtrigger")) {
    BaseObject::getCustomTrigger(*npc)->trigger("deadtrigger", nullptr);
  }
  const auto& getcorpse = detail::extraValue(*npc, "getcorpse");
  // Only a stored boolean true makes the body takeable, 3000 after death; citizens are always
  // registered with false.
  if (getcorpse.isBool() && getcorpse.asBool()) {
    PlainDelays::start(3000, [weakState, weakNpc] {
      auto state = weakState.lock();
      auto body = weakNpc.lock();
      if (state && body) state->makeBodyTakeable(body);
    });
  }
}

void StateKelvara3D::makeBodyTakeable(const std::shared_ptr<Object3D>& body) {
  setGetObject(body, {.scalenotselected = 1.05, .scaleselected = 1.05});
  const auto& kind = detail::extraValue(*body, "corpsename");
  // The inventory item is "corpse_" followed by the stored corpse name, so the name "wolf" gives
  // "corpse_wolf"; without a string name the item is just "corpse_".
  const std::string item = "corpse_" + (kind.isString() ? kind.asString() : std::string());
  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  std::weak_ptr<Object3D> weakBody = body;
  BaseObject::getTouchTrigger(*body)->addEventListener(
      "triggermenu", [weakState, weakBody, item](terravox::engine::Event&) {
        auto state = weakState.lock();
        auto taken = weakBody.lock();
        if (!state || !taken) return;
        state->removeObject(taken);
        terravox::Sound::play("sounds/bag.mp3", 0.2);
        BaseObject::highlight(taken, false);
        // The carried body is a generic one: dropping it leaves scenery that cannot be taken again.
        auto button = std::make_shared<InventoryButton>(
            "icons/corpse.png", std::vector<InventoryButton::Entry>{{"Drop", "drop", "download"}},
            [weakState, item](const std::string& choice) {
              auto page = weakState.lock();
              if (!page || choice != "drop") return;
              // Dropping needs both a generic corpse model and a scene; without them the item is
              // still removed from the inventory.
              if (page->corpse && page->scene) {
                auto copy = page->corpse->clone();
                page->scene->add(copy);
                Space::placeBeforeCamera(copy, 1);
              }
              page->removeInventory(item);
            },
            taken);
        state->addInventory(item, button, 0);
      });
}

void StateKelvara3D::setDefaultActor(const std::shared_ptr<Object3D>& actor) {
  actor->scale.set(0.006, 0.006, 0.006);
  // The actor borrows the armourer's animations; this is skipped when there is no armourer or when
  // the actor is the armourer itself.
  if (armourer && actor != armourer) Actor::shareAnimations(*actor, *armourer);
}

}  // namespace kelvara3d
