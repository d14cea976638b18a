#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Euler.h"

namespace terravox {

// The clips an actor can play, kept in its "animations" entry. Copies of an actor hold the same list object, so a
// clip shared into one of them reaches the source and every other copy.
class ClipList : public platform::DynamicObject {
 public:
  std::vector<std::shared_ptr<engine::AnimationClip>> clips;
};

// An actor's "origrotation": the actor node's own rotation, read live (not a copy taken at creation). The node is
// held weakly, so the entry in the node's own map does not keep the node alive.
class LiveRotation : public platform::DynamicObject {
 public:
  explicit LiveRotation(const std::shared_ptr<engine::Object3D>& node) : node_(node) {}
  // The node's rotation, or nothing once the node is gone.
  std::optional<engine::Euler> current() const {
    if (auto node = node_.lock()) return node->rotation;
    return std::nullopt;
  }

 private:
  std::weak_ptr<engine::Object3D> node_;
};

// Named arguments of the Actor operations (declared outside the class, so that they can be defaulted there).
struct ActorCreateOptions {
  std::string action = "idle";
  std::optional<double> duration = std::nullopt;
  std::shared_ptr<engine::Object3D> shareanimations = nullptr;
  // Raises the model's top node, in the model's own units.
  std::optional<double> z = std::nullopt;
};
struct ActorCopyOptions {
  std::string action = "idle";
  std::optional<double> duration = std::nullopt;
  std::optional<double> randomduration = std::nullopt;
  // An image asset that replaces every mesh's material.
  std::optional<std::string> texture = std::nullopt;
};
struct ActorActionOptions {
  bool clampWhenFinished = false;
  std::optional<double> duration = std::nullopt;
  // A spread s: the duration becomes d x (1 + r s - s / 2) with a fresh uniform r.
  std::optional<double> randomduration = std::nullopt;
  bool stopallactions = false;
};
struct ActorPlayOptions {
  std::optional<bool> backwards = std::nullopt;
  bool clampWhenFinished = false;
  // Seconds; the play happens on a timer registered on the actor, rounded to the nearest millisecond.
  std::optional<double> delay = std::nullopt;
  std::optional<double> duration = std::nullopt;
  // Plays on a dead character as well: its fall and death pose.
  bool evenIfDead = false;
  std::optional<int> loopmode = std::nullopt;
  std::optional<double> randomduration = std::nullopt;
  bool stopallactions = false;
};
struct ActorThenOptions {
  std::optional<bool> backwards = std::nullopt;
  std::optional<double> delay = std::nullopt;
  std::optional<double> duration = std::nullopt;
  std::optional<double> durationthen = std::nullopt;
  // Plays both clips on a dead character as well: its fall and death pose.
  bool evenIfDead = false;
};

// Animated characters: townsfolk, animals, the horse, the player's body and the online players' avatars. An actor
// is the scene group of a loaded glTF file with its clip list ("animations"), its own mixer ("mixer") and a place
// in `actorlist`, whose mixers the frame loop advances through `update` (hidden actors stand still). Copies come
// from a loaded actor without loading the file again (own bones, shared clips, optional new skin). The play
// operations work on the mixer's one cached action per clip, so settings made by one call (loop mode, clamping,
// duration, direction) stay until set again. Objects can be held on the bones of the actor's skeleton.
//
// Structure relied on: the actor's first child is the model's top node, and that node's first child is the
// skinned mesh whose skeleton has the named bones.
//
// A dead character (`isDead`) keeps its place, pose and heading and says nothing: the walks, speech, chatter and
// bubbles (Mob) and the turns (Space's turn lerps and facing) start nothing on it, and a play starts no clip on it
// unless the play asks for `evenIfDead`, so scripts that answer the player's coming and going leave the body as it
// fell.
//
// All static; `actorlist` holds the actors (shared) until `reset` (the page's close). Delayed plays and unwields
// are timers registered on the actor (`BaseObject::clearTimers` cancels them). Load failures fail the returned
// future with the loader's error; nothing else throws. UI thread only.
class Actor {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;
  using ActionPointer = std::shared_ptr<engine::AnimationAction>;

  using CreateOptions = ActorCreateOptions;
  using CopyOptions = ActorCopyOptions;
  using ActionOptions = ActorActionOptions;
  using PlayOptions = ActorPlayOptions;
  using ThenOptions = ActorThenOptions;

  // Loads the file, keeps its clip list, makes the mixer, lists the actor and plays the start clip when it has it.
  // The actor is not added to the scene.
  static platform::Future<Pointer> createActor(std::string path, CreateOptions options = {});
  // A skinned copy with its own bones, the source's clip list (shared) and a new mixer; prints
  // "anim action<name> not found" when the start clip is missing.
  static platform::Future<Pointer> copyActor(Pointer source, CopyOptions options = {});
  // Appends the source's clips whose names the target's list lacks.
  static void shareAnimations(engine::Object3D& target, const engine::Object3D& source);
  static std::shared_ptr<ClipList> getAnimations(const engine::Object3D& actor);
  // The first clip of that name, or null.
  static std::shared_ptr<engine::AnimationClip> getAnimationByName(const engine::Object3D& actor,
                                                                   const std::string& name);
  static std::shared_ptr<engine::AnimationMixer> getActorMixer(const engine::Object3D& actor);
  // The action of the last clip of that name (null without one), after stopping every action when asked.
  static platform::Future<ActionPointer> getAction(Pointer actor, std::string name, ActionOptions options = {});
  static platform::Future<void> playAction(Pointer actor, std::string name, PlayOptions options = {});
  // Plays the first clip once (clamped, every other action stopped), then on every later "finished" of the
  // actor's mixer the second clip, until the next call replaces that listener.
  static platform::Future<void> playActionThen(Pointer actor, std::string name, std::string then,
                                               ThenOptions options = {});
  static platform::Future<void> stopAnimations(Pointer actor);
  // True once the page has marked the character dead (its "dead" entry holds true).
  static bool isDead(const engine::Object3D& character);
  // Advances the mixer of every visible actor by `delta` seconds.
  static void update(double delta);

  // Holds the object on the bone (dropping what that bone held); nothing without that bone.
  static void wield(const Pointer& actor, const Pointer& object, const std::string& boneName);
  // Detaches the bone's held objects (its child bones stay) and forgets "wielding"; with a delay, after that many
  // whole seconds on a timer registered on the actor.
  static void unwield(const Pointer& actor, const std::string& boneName, std::optional<int64_t> delay = std::nullopt);
  static Pointer getWielding(const engine::Object3D& actor);
  static void clearWielding(engine::Object3D& actor);

  static const std::vector<Pointer>& actorlist();
  // Empties `actorlist` (the page's close, tests).
  static void reset();

  // The synchronous cores of getAction and playAction (without delay), for the walks, which need the action at
  // once; each answers the action, or null when the actor has no clip of that name (or no mixer).
  static ActionPointer getActionNow(const Pointer& actor, const std::string& name, const ActionOptions& options);
  static ActionPointer playActionNow(const Pointer& actor, const std::string& name, const PlayOptions& options);
};

}  // namespace terravox
