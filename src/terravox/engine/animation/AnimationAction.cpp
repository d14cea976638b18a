#include "terravox/engine/animation/AnimationAction.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "terravox/engine/animation/AnimationEvent.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/animation/PropertyMixer.h"
#include "terravox/engine/math/interpolants/CubicInterpolant.h"

namespace terravox::engine {

namespace {

// Wrap counts beyond this are no longer whole numbers a step could mean; such a step ends the action.
constexpr double largestLoopDelta = 9007199254740992.0;

}  // namespace

AnimationAction::AnimationAction(AnimationMixer& mixer, std::shared_ptr<AnimationClip> clip)
    : mixer_(&mixer), clip_(std::move(clip)), interpolantSettings_(std::make_shared<Interpolant::Settings>()) {
  if (!clip_) throw std::invalid_argument("ENGINE.AnimationAction: the clip is null");
  interpolants_.reserve(clip_->tracks.size());
  for (const auto& track : clip_->tracks) {
    if (!track->createInterpolant) {
      throw std::invalid_argument("ENGINE.AnimationAction: track " + track->name + " has no interpolant factory");
    }
    std::unique_ptr<Interpolant> interpolant = track->createInterpolant(nullptr);
    if (!interpolant) {
      throw std::invalid_argument("ENGINE.AnimationAction: track " + track->name + " made no interpolant");
    }
    if (auto* cubic = dynamic_cast<CubicInterpolant*>(interpolant.get())) cubic->settings = interpolantSettings_;
    interpolants_.push_back(std::move(interpolant));
  }
  propertyBindings_.assign(clip_->tracks.size(), nullptr);
}

AnimationAction::~AnimationAction() = default;

AnimationAction& AnimationAction::play() {
  if (mixer_ == nullptr) throw std::logic_error("ENGINE.AnimationAction: the mixer of this action is gone");
  mixer_->activateAction(*this);
  return *this;
}

AnimationAction& AnimationAction::stop() {
  if (mixer_ == nullptr) throw std::logic_error("ENGINE.AnimationAction: the mixer of this action is gone");
  mixer_->deactivateAction(*this);
  return reset();
}

AnimationAction& AnimationAction::reset() {
  paused = false;
  enabled = true;
  time = 0;
  loopCount_ = -1;
  return *this;
}

AnimationAction& AnimationAction::setLoop(int mode) {
  loop = mode;
  repetitions = 0;
  return *this;
}

AnimationAction& AnimationAction::setDuration(double duration) {
  timeScale = clip_->duration / duration;
  return *this;
}

bool AnimationAction::isRunningInMixer() const {
  return mixer_ != nullptr && mixer_->isActiveAction(*this);
}

void AnimationAction::update(int accuIndex, double deltaTime) {
  if (!enabled) return;

  double clipTime = updateTime(deltaTime * updateTimeScale());
  if (backwards) clipTime = clip_->duration - clipTime;

  // Read after the time moved: an action that finished and was disabled in this step contributes nothing.
  const double w = updateWeight();
  if (!(w > 0)) return;
  const bool additive = blendMode_ == AdditiveAnimationBlendMode;
  for (size_t i = 0; i < interpolants_.size(); ++i) {
    PropertyMixer* target = propertyBindings_[i];
    if (target == nullptr) continue;
    interpolants_[i]->evaluate(clipTime);
    if (additive) {
      target->accumulateAdditive(w);
    } else {
      target->accumulate(accuIndex, w);
    }
  }
}

double AnimationAction::updateTime(double deltaTime) {
  const double duration = clip_->duration;
  const bool pingPong = loop == LoopPingPong;
  // A step that is not a number moves nothing.
  if (std::isnan(deltaTime)) deltaTime = 0;
  double t = time + deltaTime;
  int64_t n = loopCount_;

  // A play-once clip without length ends on its first step, whatever the step: chained clips start on its
  // "finished". A paused one waits like any paused action.
  if (loop == LoopOnce && duration == 0 && n == -1 && !paused) {
    loopCount_ = 0;
    setEndings(true, true, false);
    finish(0, deltaTime < 0 ? -1 : 1);
    return 0;
  }

  if (deltaTime == 0) {
    if (n == -1) return t;
    return pingPong && (n & 1) == 1 ? duration - t : t;
  }

  if (loop == LoopOnce) {
    if (n == -1) {
      loopCount_ = 0;
      setEndings(true, true, false);
    }
    if (t >= 0 && t < duration) {
      time = t;
      return t;
    }
    if (t >= duration) {
      t = duration;
    } else if (t < 0) {
      t = 0;
    }
    finish(t, deltaTime < 0 ? -1 : 1);
    return t;
  }

  if (n == -1) {
    if (deltaTime >= 0) {
      n = 0;
      setEndings(true, repetitions == 0, pingPong);
    } else {
      setEndings(repetitions == 0, true, pingPong);
    }
  }

  if (duration == 0) {
    // A clip without length is a held pose: nothing to wrap around.
    time = 0;
    return 0;
  }

  if (t >= 0 && t < duration) {
    time = t;
  } else {
    const double loopDelta = std::floor(t / duration);
    if (!(std::fabs(loopDelta) <= largestLoopDelta)) {
      // An endless step (an infinite delta or time scale) uses up any number of repetitions.
      finish(deltaTime > 0 ? duration : 0, deltaTime > 0 ? 1 : -1);
      return deltaTime > 0 ? duration : 0;
    }
    t -= duration * loopDelta;
    n += static_cast<int64_t>(std::fabs(loopDelta));
    const double pending = repetitions - static_cast<double>(n);
    if (pending <= 0) {
      t = deltaTime > 0 ? duration : 0;
      finish(t, deltaTime > 0 ? 1 : -1);
      return t;
    }
    if (pending == 1) {
      setEndings(deltaTime < 0, deltaTime >= 0, pingPong);
    } else {
      setEndings(false, false, pingPong);
    }
    loopCount_ = n;
    time = t;
    if (mixer_ != nullptr) {
      mixer_->dispatchEvent(AnimationEvent::loop(shared_from_this(), static_cast<int64_t>(loopDelta)));
    }
  }

  // The backward passes of ping-pong (n odd; -1 counts as odd) run the clip in reverse.
  return pingPong && (n & 1) == 1 ? duration - t : t;
}

void AnimationAction::finish(double endTime, int direction) {
  if (clampWhenFinished) {
    paused = true;
  } else {
    enabled = false;
  }
  time = endTime;
  if (mixer_ != nullptr) mixer_->dispatchEvent(AnimationEvent::finished(shared_from_this(), direction));
}

void AnimationAction::setEndings(bool atStart, bool atEnd, bool pingPong) {
  Interpolant::Settings& settings = *interpolantSettings_;
  if (pingPong) {
    settings.endingStart = Interpolant::ZeroSlopeEnding;
    settings.endingEnd = Interpolant::ZeroSlopeEnding;
    return;
  }
  // Where a pass really ends the curve flattens (or, with the zero-slope switch off, runs on straight); where the
  // next pass follows, it continues into the other end of the clip.
  const auto ending = [](bool atEnd, bool zeroSlope) {
    if (!atEnd) return Interpolant::WrapAroundEnding;
    return zeroSlope ? Interpolant::ZeroSlopeEnding : Interpolant::ZeroCurvatureEnding;
  };
  settings.endingStart = ending(atStart, zeroSlopeAtStart);
  settings.endingEnd = ending(atEnd, zeroSlopeAtEnd);
}

}  // namespace terravox::engine
