/*
 * Drives the fields' characters from distance and touch triggers, each handler holding this object
 * and its prop weakly. Repeating work runs as periodic timers on the room or character it belongs
 * to, and leaving clears those timers. One-off follow-ups use plain delays that recheck their weak
 * targets and conditions when they fire. The north field's watch compares the player's position
 * with watchedPosition every 10 s and escalates from the shepherd's appearance to his attack. The
 * second shepherd walks a fixed loop, and each kindling pile moves into the inventory with a
 * delayed health loss.
 */
#include "kelvara3d/town/FieldScripts.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/Guarded.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;
using terravox::Actor;
using terravox::BaseObject;
using terravox::Math;
using terravox::Mob;
using terravox::PlainDelays;
using terravox::Space;

namespace {

terravox::SpeechOptions speech(std::optional<double> delay = std::nullopt) {
  // Unlike the coast's helper, the random extra wait here is always 0.
  return {.delay = delay, .minwait = 5, .randwait = 0, .scale = 0.4};
}

// Whether the player stands exactly where he stood at `watched`, in world x and y.
bool standsAt(const terravox::engine::Vector3& watched) {
  const auto now = terravox::You::getWorldPos();
  // Equality is exact, so any movement at all counts as not standing still; height is ignored.
  return now.x == watched.x && now.y == watched.y;
}

}  // namespace

FieldScripts::FieldScripts(std::weak_ptr<StateKelvara3D> state) : state_(std::move(state)) {}

std::vector<std::vector<double>> FieldScripts::shepherdRoute() {
  // Each waypoint is x, y, height 0 and speed 0.2; every call builds a fresh list, so callers can
  // own their copy.
  return {{363.45, 314.27, 0, 0.2},
          {356.2, 325.89, 0, 0.2},
          {348.76, 338.22, 0, 0.2},
          {342.44, 348.7, 0, 0.2},
          {335.82, 364.7, 0, 0.2}};
}

void FieldScripts::listenSheep(World& world, const Pointer& sheep) {
  std::weak_ptr<terravox::engine::Object3D> weakSheep = sheep;
  // The sheep is captured weakly; once it is gone the handler does nothing.
  detail::onDistanceTrigger<FieldScripts>(world, sheep, weak_from_this(), "sheep",
                                          [weakSheep](FieldScripts& self, bool entering) {
                                            if (const auto sheep = weakSheep.lock()) self.onSheep(sheep, entering);
                                          });
}

void FieldScripts::listenSheepField(World& world) {
  detail::onDistanceTrigger<FieldScripts>(world, sheepFieldRoom, weak_from_this(), "sheep field",
                                          [](FieldScripts& self, bool entering) { self.onSheepField(entering); });
}

void FieldScripts::listenSheperd2(World& world) {
  detail::onDistanceTrigger<FieldScripts>(world, sheperd2, weak_from_this(), "sheperd2",
                                          [](FieldScripts& self, bool entering) { self.onSheperd2(entering); });
}

void FieldScripts::listenWildDog(World& world) {
  detail::onDistanceTrigger<FieldScripts>(world, wilddog, weak_from_this(), "wilddog",
                                          [](FieldScripts& self, bool entering) { self.onWildDog(entering); });
  detail::onDistanceTrigger<FieldScripts>(world, wildDogRoom, weak_from_this(), "wild dog field",
                                          [](FieldScripts& self, bool entering) { self.onWildDogRoom(entering); });
}

void FieldScripts::listenKindling(World& world, const Pointer& pile) {
  std::weak_ptr<terravox::engine::Object3D> weakPile = pile;
  // A null pile passes a null trigger. Otherwise the listener waits for "triggermenu" on the
  // pile's touch trigger, and the still-living pile is passed on.
  detail::listenGuarded<FieldScripts>(world, pile ? BaseObject::getTouchTrigger(*pile) : nullptr, "triggermenu",
                                      weak_from_this(), "kindling",
                                      [weakPile](FieldScripts& self, const terravox::engine::Event&) {
                                        if (const auto taken = weakPile.lock()) self.takeKindling(taken);
                                      });
}

void FieldScripts::onSheep(const Pointer& sheep, bool entering) {
  if (!entering) return;
  // Only entering starts a walk; leaving does not stop it here.
  Mob::randomwalk(sheep, 5, 0.05, 0.3, {.action = "walk", .actionduration = 1, .reset = true, .stopaction = "idle"});
}

void FieldScripts::onSheepField(bool entering) {
  if (!sheepFieldRoom) return;
  if (!entering) {
    Console::print("out sheep");
    // Clearing the room's timers stops the 10 s watch started on entry.
    BaseObject::clearTimers(*sheepFieldRoom);
    if (shepherd && !StateKelvara3D::actorIsDead(*shepherd)) {
      // Hiding ends all he does, his attack too: a hidden character never strikes.
      BaseObject::clearAll(*shepherd);
      BaseObject::setVisible(shepherd, false);
      Space::removeObjFromHide(*shepherd);
    }
    return;
  }
  Console::print("in sheep");
  // A dead shepherd comes no more.
  if (!shepherd || StateKelvara3D::actorIsDead(*shepherd)) return;
  // The first look compares with where the player stood on entering, so standing still for one 10
  // s period after entering is enough.
  watchedPosition = terravox::You::getWorldPos();
  std::weak_ptr<FieldScripts> weak = weak_from_this();
  // The timer runs every 10000 ms until the player leaves or the shepherd comes.
  BaseObject::addTimer(*sheepFieldRoom, terravox::Timer::periodic(10000, [weak] {
    if (const auto self = weak.lock()) self->sheepFieldTick();
  }));
}

void FieldScripts::sheepFieldTick() {
  const auto state = state_.lock();
  if (!state || !sheepFieldRoom || !shepherd || StateKelvara3D::actorIsDead(*shepherd)) return;
  // When the player has moved, the new spot becomes the reference, so the watch counts again from
  // this look.
  if (!standsAt(watchedPosition)) {
    Console::print("not lingerd");
    watchedPosition = terravox::You::getWorldPos();
    return;
  }
  Console::print("lingerd");
  // The watch stops here, so the shepherd comes at most once per stay in the field.
  BaseObject::clearTimers(*sheepFieldRoom);
  Space::placeBeforeCamera(shepherd, 5, 5);
  BaseObject::setVisible(shepherd, true);
  Space::readdObjFromHide(shepherd);
  Mob::placeBeforeCamera(shepherd, 0.6, "idle2", {.offset = 0.2, .time = 6});
  Mob::setSpeech(shepherd, {"Hey, I know what you're up to", "They're my sheep", "Leave them alone"}, 80, speech(7));
  std::weak_ptr<StateKelvara3D> weakState = state;
  std::weak_ptr<terravox::engine::Object3D> weakShepherd = shepherd;
  // The spot is copied so the 20 s check compares with where the player stood when the shepherd
  // came.
  const terravox::engine::Vector3 watched = watchedPosition;
  PlainDelays::start(20000, [weakState, weakShepherd, watched] {
    const auto state = weakState.lock();
    const auto shepherd = weakShepherd.lock();
    // He attacks only if, 20 s later, the player still has not moved and the shepherd is alive and
    // still shown. Leaving the field hides him, which stops the attack.
    if (!state || !shepherd || StateKelvara3D::actorIsDead(*shepherd) || !shepherd->visible || !standsAt(watched)) {
      return;
    }
    Mob::setSpeech(shepherd, {"You must be deaf"}, 80, speech(7));
    // He is registered as a combatant only now, just before he attacks.
    state->addnpc(shepherd, "sheperd", false);
    state->actorAttack(shepherd);
  });
}

void FieldScripts::onSheperd2(bool entering) {
  // A dead second shepherd is neither shown nor hidden again.
  if (!sheperd2 || StateKelvara3D::actorIsDead(*sheperd2)) return;
  if (!entering) {
    Console::print("shepered outsidemoveto");
    // Ends his timers, his label and his walk loop (at the end of the current leg).
    BaseObject::clearAll(*sheperd2);
    BaseObject::setVisible(sheperd2, false);
    return;
  }
  Console::print("sheperd2 start moveto again");
  BaseObject::setVisible(sheperd2, true);
  // A fresh route is built on each entry, and moveToLoop receives it through a shared pointer.
  auto route = std::make_shared<std::vector<std::vector<double>>>(shepherdRoute());
  Mob::moveToLoop(sheperd2, route, {.randomposition = true, .surfaceonly = true});
  std::weak_ptr<FieldScripts> weak = weak_from_this();
  std::weak_ptr<StateKelvara3D> weakState = state_;
  BaseObject::addTimer(*sheperd2, terravox::Timer::periodic(5000, [weak, weakState] {
    const auto self = weak.lock();
    const auto state = weakState.lock();
    if (!self || !state || !self->sheperd2) return;
    // Only about one tick in ten passes, so the warning comes roughly once per 50 s of walking.
    if (Math::random() >= 0.1) return;
    const auto& shepherd = self->sheperd2;
    // The heading before the turns is saved so he turns back to it after the warning.
    const double heading = Space::getObjTurn(*shepherd);
    Space::faceObjectLerp(shepherd, state->bandit, 1);
    Space::faceObjectLerp(shepherd, state->camera, 5, 2);
    Actor::playActionThen(shepherd, "point", "walk");
    Mob::setSpeech(shepherd,
                   {"Dont go that way.", "Theres a dangerous bandit.", "I sometimes see him up there with",
                    "someone with a red hat."},
                   80, speech());
    Space::objTurnLerp(shepherd, heading, 1, 10);
  }));
}

void FieldScripts::onWildDog(bool entering) {
  if (!entering || !wilddog) return;
  // The wait is a random 0 to 5000 ms, rounded to whole milliseconds; for example, random() 0.3
  // gives 1500 ms.
  const auto delay = static_cast<int64_t>(std::llround(Math::random() * 5000));
  std::weak_ptr<StateKelvara3D> weakState = state_;
  std::weak_ptr<terravox::engine::Object3D> weakDog = wilddog;
  // A plain delay: the bite comes even when the player turns back at once.
  PlainDelays::start(delay, [weakState, weakDog] {
    const auto state = weakState.lock();
    const auto dog = weakDog.lock();
    // The bite happens only if both the page and the dog still exist when the delay ends.
    if (state && dog) state->actorAttack(dog, "attack");
  });
}

void FieldScripts::onWildDogRoom(bool entering) {
  // A dead dog's body neither eats nor urinates.
  if (!wilddog || StateKelvara3D::actorIsDead(*wilddog)) return;
  if (!entering) {
    // Leaving stops the 15 s eat-or-urinate loop.
    BaseObject::clearTimers(*wilddog);
    return;
  }
  std::weak_ptr<terravox::engine::Object3D> weakDog = wilddog;
  BaseObject::addTimer(*wilddog, terravox::Timer::periodic(15000, [weakDog] {
    const auto dog = weakDog.lock();
    if (!dog) return;
    // One time in five the dog urinates, otherwise it eats; the action starts after a further
    // random 0 to 15 s.
    const std::string action = Math::random() < 0.2 ? "urinate" : "eat";
    Actor::playActionThen(dog, action, "idle", {.delay = Math::random() * 15});
  }));
}

void FieldScripts::takeKindling(const Pointer& pile) {
  const auto state = state_.lock();
  if (!state) return;
  Console::print("triggermenu kindling");
  BaseObject::highlight(pile, false);
  state->removeObject(pile);
  // The shot comes 4 to 16 s after the theft and the shout 5 s after that; for example, random()
  // 0.4 gives 8.8 s and 13.8 s.
  const double seconds = 4 + 12 * Math::random();
  terravox::Sound::play("sounds/shotgun.mp3", 1, {.delay = seconds});
  terravox::Sound::play("sounds/hey.mp3", 0.8, {.delay = seconds + 5});
  std::weak_ptr<StateKelvara3D> weakState = state;
  // Health falls at the shot's time rounded to whole seconds: 8.8 s becomes 9000 ms, and then 100
  // health becomes 90.
  PlainDelays::start(std::llround(seconds) * 1000, [weakState] {
    if (const auto state = weakState.lock()) state->setHealth(state->health * 0.9);
  });
  // The inventory entry is built from the removed pile and its picture.
  state->addInventory("kindling", state->dropButton("kindling", pile, "assets/textures/kindling.png"), 20);
}

}  // namespace kelvara3d
