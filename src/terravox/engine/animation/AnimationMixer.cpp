#include "terravox/engine/animation/AnimationMixer.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "terravox/engine/animation/PropertyBinding.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {

AnimationMixer::AnimationMixer(const std::shared_ptr<Object3D>& root) : root_(root) {
  if (!root) throw std::invalid_argument("ENGINE.AnimationMixer: the root node is null");
}

AnimationMixer::~AnimationMixer() {
  // Actions held elsewhere outlive the mixer: they must not reach back into it.
  for (const auto& action : actions_) {
    action->mixer_ = nullptr;
    action->propertyBindings_.assign(action->propertyBindings_.size(), nullptr);
    action->cacheIndex_.reset();
  }
}

std::shared_ptr<AnimationAction> AnimationMixer::clipAction(const std::shared_ptr<AnimationClip>& clip) {
  if (!clip) return nullptr;
  const std::shared_ptr<Object3D> root = root_.lock();
  if (!root) throw std::logic_error("ENGINE.AnimationMixer: the root node of this mixer is gone");
  const std::string rootUuid = root->uuid;

  if (const auto known = actionsByClip_.find(clip->uuid); known != actionsByClip_.end()) {
    const auto existing = known->second.actionByRoot.find(rootUuid);
    if (existing != known->second.actionByRoot.end() && existing->second->blendMode() == clip->blendMode) {
      return existing->second;
    }
    // The mixer's root never changes and clips blend normally, so a record without a matching action cannot
    // arise; should it, the action the record holds is the clip's action in this mixer.
    if (!known->second.knownActions.empty()) return known->second.knownActions.front();
  }

  // Every name and size is checked before the action is kept, so a bad clip leaves the mixer as it was. Tracks of
  // one name share one property mixer, so they must agree on their value size: a malformed model otherwise fails
  // here once instead of in every later update. The size is that of one value as the track's interpolant writes
  // it, which for a glTF cubic-spline track is a third of the numbers each key holds (tangents and value).
  auto action = std::make_shared<AnimationAction>(*this, clip);
  const auto bound = bindingsByRootAndName_.find(rootUuid);
  std::map<std::string, size_t> sizes;
  for (size_t i = 0; i < clip->tracks.size(); ++i) {
    const KeyframeTrack& track = *clip->tracks[i];
    PropertyBinding::parseTrackName(track.name);
    const size_t size = action->interpolants_[i]->valueSize;
    size_t expected = size;
    if (bound != bindingsByRootAndName_.end()) {
      if (const auto mixer = bound->second.find(track.name); mixer != bound->second.end()) {
        expected = mixer->second->valueSize;
      }
    }
    expected = sizes.emplace(track.name, expected).first->second;
    if (size != expected) {
      throw std::invalid_argument("ENGINE.AnimationMixer: track " + track.name + " has " + std::to_string(size) +
                                  " values per key, but the property is animated with " + std::to_string(expected));
    }
  }
  bindAction(*action, root, rootUuid);
  addInactiveAction(action, clip->uuid, rootUuid);
  return action;
}

AnimationMixer& AnimationMixer::update(double deltaTime) {
  deltaTime *= timeScale;
  time += deltaTime;
  const int accuIndex = accuIndex_ = 1 - accuIndex_;

  // Listeners may stop, start or create actions meanwhile: the bounds are read once, and each position is read
  // as the swaps leave it.
  const size_t nActions = nActiveActions_;
  for (size_t i = 0; i < nActions && i < actions_.size(); ++i) {
    const std::shared_ptr<AnimationAction> action = actions_[i];
    action->update(accuIndex, deltaTime);
  }

  const size_t nBindings = nActiveBindings_;
  for (size_t i = 0; i < nBindings && i < bindings_.size(); ++i) bindings_[i]->apply(accuIndex);
  return *this;
}

AnimationMixer& AnimationMixer::stopAllAction() {
  for (size_t i = nActiveActions_; i-- > 0;) {
    if (i >= nActiveActions_) continue;
    const std::shared_ptr<AnimationAction> action = actions_[i];
    action->stop();
  }
  return *this;
}

bool AnimationMixer::isActiveAction(const AnimationAction& action) const {
  return action.mixer_ == this && action.cacheIndex_ && *action.cacheIndex_ < nActiveActions_;
}

PropertyMixer* AnimationMixer::propertyMixer(const std::string& trackName) const {
  const std::shared_ptr<Object3D> root = root_.lock();
  if (!root) return nullptr;
  const auto byName = bindingsByRootAndName_.find(root->uuid);
  if (byName == bindingsByRootAndName_.end()) return nullptr;
  const auto found = byName->second.find(trackName);
  return found == byName->second.end() ? nullptr : found->second;
}

void AnimationMixer::activateAction(AnimationAction& action) {
  if (isActiveAction(action)) return;
  size_t done = 0;
  try {
    for (PropertyMixer* binding : action.propertyBindings_) {
      ++done;
      if (binding->useCount++ == 0) {
        lendBinding(*binding);
        binding->saveOriginalState();
      }
    }
  } catch (...) {
    // A property the node does not know ends the play here; the counts go back to what they were, and the
    // binding that failed stays inert, so a later play goes through without it.
    for (size_t i = 0; i < done; ++i) {
      PropertyMixer* binding = action.propertyBindings_[i];
      if (--binding->useCount == 0) takeBackBinding(*binding);
    }
    throw;
  }
  lendAction(action);
}

void AnimationMixer::deactivateAction(AnimationAction& action) {
  if (!isActiveAction(action)) return;
  for (PropertyMixer* binding : action.propertyBindings_) {
    if (--binding->useCount == 0) {
      binding->restoreOriginalState();
      takeBackBinding(*binding);
    }
  }
  takeBackAction(action);
}

void AnimationMixer::bindAction(AnimationAction& action, const std::shared_ptr<Object3D>& root,
                                const std::string& rootUuid) {
  auto& bindingsByName = bindingsByRootAndName_[rootUuid];
  const auto& tracks = action.clip_->tracks;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const KeyframeTrack& track = *tracks[i];
    PropertyMixer* binding = nullptr;
    if (const auto found = bindingsByName.find(track.name); found != bindingsByName.end()) {
      binding = found->second;
    } else {
      auto made = std::make_unique<PropertyMixer>(std::make_unique<PropertyBinding>(root, track.name),
                                                  track.valueTypeName(), action.interpolants_[i]->valueSize);
      binding = made.get();
      addInactiveBinding(std::move(made), rootUuid, track.name);
    }
    ++binding->referenceCount;
    action.propertyBindings_[i] = binding;
    action.interpolants_[i]->resultBuffer = binding->buffer;
  }
}

void AnimationMixer::addInactiveAction(const std::shared_ptr<AnimationAction>& action, const std::string& clipUuid,
                                       const std::string& rootUuid) {
  ClipActions& record = actionsByClip_[clipUuid];
  record.knownActions.assign(1, action);
  action->cacheIndex_ = actions_.size();
  actions_.push_back(action);
  record.actionByRoot[rootUuid] = action;
}

void AnimationMixer::addInactiveBinding(std::unique_ptr<PropertyMixer> binding, const std::string& rootUuid,
                                        const std::string& trackName) {
  bindingsByRootAndName_[rootUuid][trackName] = binding.get();
  binding->cacheIndex = bindings_.size();
  bindings_.push_back(std::move(binding));
}

void AnimationMixer::lendAction(AnimationAction& action) {
  const size_t prevIndex = *action.cacheIndex_;
  const size_t lastActiveIndex = nActiveActions_++;
  std::swap(actions_[prevIndex], actions_[lastActiveIndex]);
  actions_[prevIndex]->cacheIndex_ = prevIndex;
  action.cacheIndex_ = lastActiveIndex;
}

void AnimationMixer::takeBackAction(AnimationAction& action) {
  const size_t prevIndex = *action.cacheIndex_;
  const size_t firstInactiveIndex = --nActiveActions_;
  std::swap(actions_[prevIndex], actions_[firstInactiveIndex]);
  actions_[prevIndex]->cacheIndex_ = prevIndex;
  action.cacheIndex_ = firstInactiveIndex;
}

void AnimationMixer::lendBinding(PropertyMixer& binding) {
  const size_t prevIndex = binding.cacheIndex;
  const size_t lastActiveIndex = nActiveBindings_++;
  std::swap(bindings_[prevIndex], bindings_[lastActiveIndex]);
  bindings_[prevIndex]->cacheIndex = prevIndex;
  binding.cacheIndex = lastActiveIndex;
}

void AnimationMixer::takeBackBinding(PropertyMixer& binding) {
  const size_t prevIndex = binding.cacheIndex;
  const size_t firstInactiveIndex = --nActiveBindings_;
  std::swap(bindings_[prevIndex], bindings_[firstInactiveIndex]);
  bindings_[prevIndex]->cacheIndex = prevIndex;
  binding.cacheIndex = firstInactiveIndex;
}

}  // namespace terravox::engine
