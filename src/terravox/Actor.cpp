/*
 * Implements the Actor statics on top of a file-local list of actor pointers and per-actor `extra`
 * entries: the clip list, the mixer, the live rotation and the wielded object. createActor and
 * copyActor both fill those entries, list the actor and start a clip through the mixer's cached
 * action for that clip. The play functions all go through getActionNow; their delayed forms
 * schedule the immediate path with laterOnActor on the actor's own timer list. update walks the
 * list each frame to advance the mixers. Wielding goes through findBone, so it relies on the
 * skeleton sitting on the top node's first child.
 */
#include "terravox/Actor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/BaseObject.h"
#include "terravox/DelayRounding.h"
#include "terravox/Math.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Timer.h"
#include "terravox/addons/loaders/gltf/GLTFLoader.h"
#include "terravox/addons/utils/SkeletonUtils.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"

namespace terravox {

namespace {

// A function-local static, so the list exists at first use whatever the static initialisation
// order; its shared pointers keep every listed actor alive until reset.
std::vector<Actor::Pointer>& actors() {
  static std::vector<Actor::Pointer> list;
  return list;
}

// d x (1 + r s - s / 2) with a fresh uniform r.
double spreadDuration(double duration, double spread) { return duration * (1 + Math::random() * spread - spread / 2); }

// The bone of that name in the skeleton of the actor's first child's first child; null when any step is missing.
std::shared_ptr<engine::Bone> findBone(const engine::Object3D& actor, const std::string& boneName) {
  if (actor.children().empty()) return nullptr;
  const auto& top = actor.children().front();
  if (top->children().empty()) return nullptr;
  // A first grandchild that is not skinned has no skeleton, which gives null here rather than a
  // failed lookup.
  const auto& skeleton = top->children().front()->skeleton;
  return skeleton ? skeleton->getBoneByName(boneName) : nullptr;
}

// Without the bone it returns before touching the "wielding" entry, so that entry stays. With the
// bone, the entry is dropped whichever bone the object was held on, because the actor has a single
// slot.
void unwieldNow(engine::Object3D& actor, const std::string& boneName) {
  const auto bone = findBone(actor, boneName);
  if (!bone) return;
  // Child bones (the fingers under a hand) stay: detaching them would freeze part of the rig.
  std::vector<engine::Object3D::Pointer> held;
  // Collected first and removed afterwards, because removing from bone->children() while walking
  // it would disturb the iteration.
  for (const auto& child : bone->children()) {
    if (!dynamic_cast<engine::Bone*>(child.get())) held.push_back(child);
  }
  for (const auto& child : held) bone->remove(child);
  ObjectExtra::remove(actor, ObjectExtra::wielding);
}

// Runs `action` with the actor after `milliseconds`, on a timer registered on the actor.
template <typename Action>
void laterOnActor(int64_t milliseconds, const Actor::Pointer& actor, Action action) {
  // The timer holds only a weak pointer, so a pending play does not keep the actor alive. If the
  // actor is gone when the timer fires, nothing runs.
  auto timer = Timer::oneShot(milliseconds, [weak = std::weak_ptr<engine::Object3D>(actor), action] {
    if (auto alive = weak.lock()) action(alive);
  });
  // Listing the timer on the actor lets BaseObject::clearTimers cancel it; addTimer ignores a
  // timer that is no longer active.
  BaseObject::addTimer(*actor, timer);
}

}  // namespace

// This is a coroutine, so the loader's error and the missing-scene exception below both fail the
// returned future instead of escaping the call.
platform::Future<Actor::Pointer> Actor::createActor(std::string path, CreateOptions options) {
  addons::GLTFLoader loader;
  const addons::GLTFResult result = co_await loader.loadAsync(path);
  if (!result.scene) throw std::runtime_error("Actor.createActor: " + path + " has no scene");
  Pointer actor = result.scene;

  // A new ClipList holding the loader's clips; copies later point at this same object.
  auto clips = std::make_shared<ClipList>();
  clips->clips = result.animations;
  actor->extra.set(ObjectExtra::animations, clips);
  // Before anything plays, so that the start clip may be a borrowed one.
  if (options.shareanimations) shareAnimations(*actor, *options.shareanimations);

  // Stores a reader of the node's rotation, not a value; copyActor reads it at copy time.
  actor->extra.set(ObjectExtra::origRotation, std::make_shared<LiveRotation>(actor));
  actors().push_back(actor);
  actor->extra.set(ObjectExtra::mixer, std::make_shared<engine::AnimationMixer>(actor));

  const auto clip = getAnimationByName(*actor, options.action);
  if (options.z && !actor->children().empty()) actor->children().front()->position.y += *options.z;
  // A missing start clip returns the actor silently, without the message that copyActor prints.
  if (clip) {
    const auto action = getActorMixer(*actor)->clipAction(clip);
    if (options.duration) action->setDuration(*options.duration);
    action->play();
  }
  co_return actor;
}

platform::Future<Actor::Pointer> Actor::copyActor(Pointer source, CopyOptions options) {
  if (!source) throw std::invalid_argument("Actor.copyActor: no source actor");
  // The clone gets its own bones, so the copy's mixer moves only the copy.
  Pointer copy = addons::SkeletonUtils::clone(source);

  // Takes the source's current x, y and z rotation. When the entry is missing or the source node
  // is gone, the clone keeps the rotation it was cloned with.
  if (const platform::Value* entry = source->extra.find(ObjectExtra::origRotation)) {
    if (const auto live = entry->asObject<LiveRotation>()) {
      if (const auto rotation = live->current()) {
        copy->rotation.setX(rotation->x());
        copy->rotation.setY(rotation->y());
        copy->rotation.setZ(rotation->z());
      }
    }
  }
  // Carries over the top node's height, so a `z` raise given at creation also lifts every copy.
  if (!copy->children().empty() && !source->children().empty()) {
    copy->children().front()->position.y = source->children().front()->position.y;
  }
  // Sets the very same ClipList object, so clips shared into the source or into any copy reach all
  // of them.
  if (const auto clips = getAnimations(*source)) copy->extra.set(ObjectExtra::animations, clips);
  copy->extra.set(ObjectExtra::mixer, std::make_shared<engine::AnimationMixer>(copy));

  // The copy joins the actor list only after the texture step has finished.
  if (options.texture) co_await Model::setTexture(copy, *options.texture);
  actors().push_back(copy);

  const auto clip = getAnimationByName(*copy, options.action);
  if (!clip) {
    // The copy is still returned and listed without a playing clip. For action "walk" the text
    // reads "anim actionwalk not found".
    platform::Console::print("anim action" + options.action + " not found");
    co_return copy;
  }
  const auto action = getActorMixer(*copy)->clipAction(clip);
  // A spread takes precedence and is centred on the given duration or on the clip's own length.
  // For example, a clip of 1.2 s with spread 0.2 gets 1.08 to 1.32 s.
  if (options.randomduration) {
    action->setDuration(spreadDuration(options.duration.value_or(clip->duration), *options.randomduration));
  } else if (options.duration) {
    action->setDuration(*options.duration);
  }
  action->play();
  co_return copy;
}

void Actor::shareAnimations(engine::Object3D& target, const engine::Object3D& source) {
  const auto from = getAnimations(source);
  auto to = getAnimations(target);
  // When the source has no list, the target is left untouched and no empty list is created for it.
  if (!from) return;
  if (!to) {
    to = std::make_shared<ClipList>();
    target.extra.set(ObjectExtra::animations, to);
  }
  // Walks a copy: sharing an actor's clips into itself (or into a copy holding the same list) adds nothing.
  const auto incoming = from->clips;
  for (const auto& clip : incoming) {
    // The name test runs against the growing target list, so the target's own clips win and only
    // the first of two same-named incoming clips is added.
    const bool known = std::any_of(to->clips.begin(), to->clips.end(),
                                   [&](const auto& held) { return held->name == clip->name; });
    if (!known) to->clips.push_back(clip);
  }
}

std::shared_ptr<ClipList> Actor::getAnimations(const engine::Object3D& actor) {
  const platform::Value* entry = actor.extra.find(ObjectExtra::animations);
  return entry == nullptr ? nullptr : entry->asObject<ClipList>();
}

std::shared_ptr<engine::AnimationClip> Actor::getAnimationByName(const engine::Object3D& actor,
                                                                 const std::string& name) {
  const auto clips = getAnimations(actor);
  if (!clips) return nullptr;
  // Returns the first match in list order, whereas getActionNow takes the last one.
  for (const auto& clip : clips->clips) {
    if (clip->name == name) return clip;
  }
  return nullptr;
}

std::shared_ptr<engine::AnimationMixer> Actor::getActorMixer(const engine::Object3D& actor) {
  const platform::Value* entry = actor.extra.find(ObjectExtra::mixer);
  return entry == nullptr ? nullptr : entry->asObject<engine::AnimationMixer>();
}

Actor::ActionPointer Actor::getActionNow(const Pointer& actor, const std::string& name,
                                         const ActionOptions& options) {
  const auto mixer = getActorMixer(*actor);
  if (!mixer) return nullptr;
  // The stop happens before the lookup, so every action is stopped even when no clip of that name
  // turns out to exist.
  if (options.stopallactions) mixer->stopAllAction();
  std::shared_ptr<engine::AnimationClip> clip;
  if (const auto clips = getAnimations(*actor)) {
    for (auto held = clips->clips.rbegin(); held != clips->clips.rend(); ++held) {
      if ((*held)->name == name) {
        clip = *held;
        break;
      }
    }
  }
  if (!clip) return nullptr;
  const auto action = mixer->clipAction(clip);
  if (options.clampWhenFinished) action->clampWhenFinished = true;
  // Four cases: both options give a spread around the given duration; duration alone is exact; a
  // spread alone centres on the clip's length; neither leaves the cached action's current
  // duration.
  if (options.duration && options.randomduration) {
    action->setDuration(spreadDuration(*options.duration, *options.randomduration));
  } else if (options.duration) {
    action->setDuration(*options.duration);
  } else if (options.randomduration) {
    action->setDuration(spreadDuration(clip->duration, *options.randomduration));
  }
  return action;
}

platform::Future<Actor::ActionPointer> Actor::getAction(Pointer actor, std::string name, ActionOptions options) {
  // The work is synchronous; the future is already resolved when returned.
  return platform::makeReadyFuture(getActionNow(actor, name, options));
}

Actor::ActionPointer Actor::playActionNow(const Pointer& actor, const std::string& name, const PlayOptions& options) {
  // The dead check comes first, so a dead actor does not get stopAllAction either.
  if (!options.evenIfDead && isDead(*actor)) return nullptr;
  const auto action = getActionNow(actor, name,
                                   ActionOptions{.clampWhenFinished = options.clampWhenFinished,
                                                 .duration = options.duration,
                                                 .randomduration = options.randomduration,
                                                 .stopallactions = options.stopallactions});
  if (!action) return nullptr;
  // Resetting restarts the cached action from its start, even if it was running or had finished.
  action->reset();
  // Without `loopmode` the cached action keeps its earlier loop mode. `backwards` is written on
  // every call, so leaving it out means forward.
  if (options.loopmode) action->setLoop(*options.loopmode);
  action->backwards = options.backwards.value_or(false);
  action->play();
  return action;
}

platform::Future<void> Actor::playAction(Pointer actor, std::string name, PlayOptions options) {
  if (options.delay) {
    // The copy without a delay makes the timer take the immediate branch. The dead check therefore
    // happens when the timer fires, not now.
    PlayOptions later = options;
    later.delay.reset();
    laterOnActor(delayMilliseconds(*options.delay, DelayRounding::RoundHalfAway), actor,
                 [name, later](const Pointer& alive) { playActionNow(alive, name, later); });
  } else {
    playActionNow(actor, name, options);
  }
  return platform::makeReadyFuture();
}

namespace {

// Plays the first clip once, clamped on its last frame after every other action is stopped, then
// arms the listener that plays the second clip.
void playThenNow(const Actor::Pointer& actor, const std::string& name, const std::string& then,
                 const Actor::ThenOptions& options) {
  const auto first = Actor::playActionNow(actor, name,
                                          Actor::PlayOptions{.backwards = options.backwards,
                                                             .clampWhenFinished = true,
                                                             .duration = options.duration,
                                                             .evenIfDead = options.evenIfDead,
                                                             .loopmode = engine::LoopOnce,
                                                             .stopallactions = true});
  // When the first play fails (a dead actor, a missing clip), the mixer's listeners are left as
  // they were.
  if (!first) return;
  const auto mixer = Actor::getActorMixer(*actor);
  // This drops every listener on the mixer, not only one added here.
  mixer->removeAllEventListeners();
  // Never removed here: every later "finished" of this mixer plays the second clip again, until the next call.
  mixer->addEventListener(
      "finished", [weak = std::weak_ptr<engine::Object3D>(actor), then, durationthen = options.durationthen,
                   evenIfDead = options.evenIfDead](engine::Event&) {
        if (auto alive = weak.lock()) {
          // The second clip gets default options: nothing is stopped, and its loop mode and
          // clamping are whatever its cached action already has.
          Actor::playActionNow(alive, then, Actor::PlayOptions{.duration = durationthen, .evenIfDead = evenIfDead});
        }
      });
}

}  // namespace

platform::Future<void> Actor::playActionThen(Pointer actor, std::string name, std::string then, ThenOptions options) {
  if (options.delay) {
    ThenOptions later = options;
    later.delay.reset();
    laterOnActor(delayMilliseconds(*options.delay, DelayRounding::RoundHalfAway), actor,
                 [name, then, later](const Pointer& alive) { playThenNow(alive, name, then, later); });
  } else {
    playThenNow(actor, name, then, options);
  }
  return platform::makeReadyFuture();
}

platform::Future<void> Actor::stopAnimations(Pointer actor) {
  const auto mixer = getActorMixer(*actor);
  const auto clips = getAnimations(*actor);
  // Does nothing when either the mixer or the clip list is missing. Otherwise each clip's action
  // is stopped and rewound.
  if (mixer && clips) {
    for (const auto& clip : clips->clips) mixer->clipAction(clip)->stop().reset();
  }
  return platform::makeReadyFuture();
}

bool Actor::isDead(const engine::Object3D& character) {
  return ObjectExtra::isTrue(character, ObjectExtra::dead);
}

void Actor::update(double delta) {
  // By index: a listener run inside a mixer update may list a new actor.
  auto& list = actors();
  for (size_t i = 0; i < list.size(); ++i) {
    // The pointer is copied because a push_back during the mixer update may reallocate the vector
    // and invalidate a reference.
    const Pointer actor = list[i];
    // A hidden actor's mixer time does not advance, so it resumes from the same pose when shown.
    if (!actor->visible) continue;
    if (const auto mixer = getActorMixer(*actor)) mixer->update(delta);
  }
}

void Actor::wield(const Pointer& actor, const Pointer& object, const std::string& boneName) {
  // Unwielding first means a null object, or a missing bone, leaves the bone empty and "wielding"
  // cleared whenever the bone exists.
  unwieldNow(*actor, boneName);
  const auto bone = findBone(*actor, boneName);
  if (!bone || !object) return;
  bone->add(object);
  ObjectExtra::setNode(*actor, ObjectExtra::wielding, object);
}

void Actor::unwield(const Pointer& actor, const std::string& boneName, std::optional<int64_t> delay) {
  if (delay) {
    // The delay is in whole seconds, converted with whole-second rounding. The bone name is
    // captured by value for the timer.
    laterOnActor(delayMilliseconds(static_cast<double>(*delay), DelayRounding::WholeSeconds), actor,
                 [boneName](const Pointer& alive) { unwieldNow(*alive, boneName); });
    return;
  }
  unwieldNow(*actor, boneName);
}

Actor::Pointer Actor::getWielding(const engine::Object3D& actor) {
  return ObjectExtra::getNode(actor, ObjectExtra::wielding);
}

void Actor::clearWielding(engine::Object3D& actor) { ObjectExtra::remove(actor, ObjectExtra::wielding); }

const std::vector<Actor::Pointer>& Actor::actorlist() { return actors(); }

// Only the list is emptied; the mixers and entries on the actors stay.
void Actor::reset() { actors().clear(); }

}  // namespace terravox
