#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/PropertyMixer.h"
#include "terravox/engine/core/EventDispatcher.h"

namespace terravox::engine {

class Object3D;

// Plays keyframe clips on one root node. For every clip it is asked for it makes one AnimationAction, connects
// each track to the property the track names under the root, and every frame advances the active actions, blends
// what they produce per property and writes the results into the scene graph. All actions of the mixer that
// animate the same track name share one PropertyMixer. The game's actor layer keeps one mixer per animated
// character in the character's `extra` map, plays and stops actions, listens to "finished" and calls update once
// per frame.
//
// Events: "finished" when a play-once action reaches an end of its clip or a repeating one uses up its
// repetitions, "loop" when a repeating or ping-pong action wraps around; `action` holds the action, and
// AnimationEvent::from gives the direction and loop delta. Listeners run inside update, before the frame's
// values are applied, and may play, stop or reset actions or ask for new ones; changes to which actions run take
// full effect from the next update.
//
// Track names are resolved once, when an action first plays; after that an update evaluates and writes without
// looking anything up or allocating. The mixer holds its root weakly (the root keeps the mixer), and does nothing
// to nodes that have gone.
class AnimationMixer : public EventDispatcher {
 public:
  explicit AnimationMixer(const std::shared_ptr<Object3D>& root);
  AnimationMixer(const AnimationMixer&) = delete;
  AnimationMixer& operator=(const AnimationMixer&) = delete;
  ~AnimationMixer() override;

  // The clip's one action in this mixer, made (inactive) on first request; null for a null clip. Throws
  // std::invalid_argument for a track name outside the track-name grammar and std::logic_error when the root
  // has gone.
  std::shared_ptr<AnimationAction> clipAction(const std::shared_ptr<AnimationClip>& clip);
  // Advances every active action by deltaTime x timeScale seconds and writes the blended properties.
  AnimationMixer& update(double deltaTime);
  // Stops every active action, the last active first.
  AnimationMixer& stopAllAction();

  std::shared_ptr<Object3D> getRoot() const { return root_.lock(); }
  bool isActiveAction(const AnimationAction& action) const;
  size_t activeActionCount() const { return nActiveActions_; }
  size_t activeBindingCount() const { return nActiveBindings_; }
  // The property mixer this mixer made for a track name under its root, or null.
  PropertyMixer* propertyMixer(const std::string& trackName) const;

  // Mixer time: the sum of the scaled deltas given to update.
  double time = 0;
  double timeScale = 1.0;

 private:
  friend class AnimationAction;

  struct ClipActions {
    std::vector<std::shared_ptr<AnimationAction>> knownActions;
    std::unordered_map<std::string, std::shared_ptr<AnimationAction>> actionByRoot;
  };

  void activateAction(AnimationAction& action);
  void deactivateAction(AnimationAction& action);
  void bindAction(AnimationAction& action, const std::shared_ptr<Object3D>& root, const std::string& rootUuid);
  void addInactiveAction(const std::shared_ptr<AnimationAction>& action, const std::string& clipUuid,
                         const std::string& rootUuid);
  void addInactiveBinding(std::unique_ptr<PropertyMixer> binding, const std::string& rootUuid,
                          const std::string& trackName);
  void lendAction(AnimationAction& action);
  void takeBackAction(AnimationAction& action);
  void lendBinding(PropertyMixer& binding);
  void takeBackBinding(PropertyMixer& binding);

  std::weak_ptr<Object3D> root_;
  int accuIndex_ = 0;
  // Every action ever made, the active ones first.
  std::vector<std::shared_ptr<AnimationAction>> actions_;
  size_t nActiveActions_ = 0;
  std::unordered_map<std::string, ClipActions> actionsByClip_;
  // Every property mixer ever made, those in use first.
  std::vector<std::unique_ptr<PropertyMixer>> bindings_;
  size_t nActiveBindings_ = 0;
  std::unordered_map<std::string, std::unordered_map<std::string, PropertyMixer*>> bindingsByRootAndName_;
};

}  // namespace terravox::engine
