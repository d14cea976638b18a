#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/animation/KeyframeTrack.h"
#include "terravox/engine/constants.h"

namespace terravox::engine {

// A named set of keyframe tracks with a duration: one motion of a character ("idle", "walk", "die"). The glTF
// loader makes the clips, the actor layer keeps them in a character's `extra` map and hands them to
// AnimationMixer::clipAction. A clip and its tracks are shared by every mixer that plays it and never copied;
// the uuid keys the mixers' action caches.
class AnimationClip : public platform::DynamicObject {
 public:
  using Pointer = std::shared_ptr<AnimationClip>;

  // A negative duration is replaced by the one the tracks give (resetDuration).
  AnimationClip(std::string name, double duration, std::vector<std::shared_ptr<KeyframeTrack>> tracks);

  // The first clip in list order with this name, or null.
  static Pointer findByName(const std::vector<Pointer>& clips, const std::string& name);

  // duration = the greatest last key time over the tracks, starting from 0.
  AnimationClip& resetDuration();
  // A new clip with the same name, duration and tracks (shared, as tracks always are), a new uuid and normal
  // blending.
  Pointer clone() const;
  // {"name", "duration", "tracks", "uuid", "blendMode"}; each track as {"name", "type", "times", "values"}.
  platform::ValueMap toJSON() const;

  std::string name;
  std::string uuid;
  double duration;
  int blendMode = NormalAnimationBlendMode;
  // In order: the order fixes the order of an action's interpolants and property mixers.
  std::vector<std::shared_ptr<KeyframeTrack>> tracks;
};

}  // namespace terravox::engine
