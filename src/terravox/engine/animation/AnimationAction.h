#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/math/interpolants/Interpolant.h"

namespace terravox::engine {

class AnimationMixer;
class PropertyMixer;

// The playback state of one clip in one mixer: the clip's local time, speed, loop mode and repetitions, whether
// it is paused or enabled, and what happens at the ends of the clip. Only AnimationMixer::clipAction makes
// actions. The game's actor layer sets `clampWhenFinished`, `backwards`, the loop mode and a duration, then calls
// reset and play, and stop to end it. Each frame the mixer calls the action's step, which moves the local time,
// raises the mixer's "finished" and "loop" events, evaluates one interpolant per track and accumulates the values
// into the property mixers the mixer gave the action.
//
// A clip of duration 0 is a held pose: a repeating or ping-pong action stays at time 0 without wrapping, and a
// play-once action finishes on its first step.
class AnimationAction : public platform::DynamicObject, public std::enable_shared_from_this<AnimationAction> {
 public:
  // Made by the mixer, which owns the action and outlives its use; interpolants come from the clip's tracks.
  AnimationAction(AnimationMixer& mixer, std::shared_ptr<AnimationClip> clip);
  AnimationAction(const AnimationAction&) = delete;
  AnimationAction& operator=(const AnimationAction&) = delete;
  ~AnimationAction() override;

  // Starts advancing with the mixer's updates; an action already playing is left alone. Throws
  // std::logic_error when the mixer is gone.
  AnimationAction& play();
  // Stops playing (properties nobody else animates go back to their saved values) and resets.
  AnimationAction& stop();
  // paused false, enabled true, time 0, loop count fresh.
  AnimationAction& reset();
  // loop = mode, repetitions = 0 (so a repeating action then plays one pass).
  AnimationAction& setLoop(int mode);
  // One pass of the clip takes `duration` seconds of mixer time (timeScale = clip duration / duration).
  AnimationAction& setDuration(double duration);

  bool isRunningInMixer() const;
  const std::shared_ptr<AnimationClip>& getClip() const { return clip_; }
  AnimationMixer* getMixer() const { return mixer_; }
  int blendMode() const { return blendMode_; }
  // Passes completed so far: -1 until the first wrap after a reset.
  int64_t loopCount() const { return loopCount_; }
  const Interpolant::Settings& interpolantSettings() const { return *interpolantSettings_; }

  // Local time in the clip, seconds, within 0 .. clip duration.
  double time = 0;
  double timeScale = 1;
  int loop = LoopRepeat;
  double weight = 1;
  // Passes a repeating or ping-pong action plays (0 and 1 both give one pass).
  double repetitions = std::numeric_limits<double>::infinity();
  // A paused action keeps its time and still contributes its pose; a disabled one contributes nothing.
  bool paused = false;
  bool enabled = true;
  // At the end: pause (hold the last pose) instead of disabling.
  bool clampWhenFinished = false;
  bool zeroSlopeAtStart = true;
  bool zeroSlopeAtEnd = true;
  // Evaluate the clip at duration - time, so it plays reversed while `time` runs forwards.
  bool backwards = false;

 private:
  friend class AnimationMixer;

  // One frame: called by the mixer with its accumulation index (0 or 1) and scaled delta in seconds.
  void update(int accuIndex, double deltaTime);
  double updateTimeScale() const { return paused ? 0 : timeScale; }
  double updateWeight() const { return enabled ? weight : 0; }
  // Moves `time` by deltaTime (already scaled), raises the events, and returns the time to evaluate the clip at.
  double updateTime(double deltaTime);
  void setEndings(bool atStart, bool atEnd, bool pingPong);
  // Ends the pass: pauses or disables, stores the time, and raises "finished".
  void finish(double endTime, int direction);

  AnimationMixer* mixer_;
  std::shared_ptr<AnimationClip> clip_;
  int blendMode_ = NormalAnimationBlendMode;
  // Shared with the action's smooth interpolants, which read their ending modes from it.
  std::shared_ptr<Interpolant::Settings> interpolantSettings_;
  std::vector<std::unique_ptr<Interpolant>> interpolants_;
  std::vector<PropertyMixer*> propertyBindings_;
  std::optional<size_t> cacheIndex_;
  int64_t loopCount_ = -1;
};

}  // namespace terravox::engine
