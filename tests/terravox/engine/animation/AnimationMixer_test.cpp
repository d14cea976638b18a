/*
 * Tests AnimationMixer, which keeps one action per clip and binds each track name under its root
 * to a property mixer that the actions share. On update it advances every playing action and
 * writes the blended result into the bound objects. The fixture builds a root with a Hips child at
 * (5, 5, 5). That is the value a property returns to when its last playing action stops, or that
 * fills any missing weight. The fixture records each loop and finished event with the action's
 * time at that moment. The clips move or hold Hips.position, so each expected x is a track value
 * worked out at a known time.
 */
#include "terravox/engine/animation/AnimationMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/AnimationEvent.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {
namespace {

using Clip = std::shared_ptr<AnimationClip>;
using Action = std::shared_ptr<AnimationAction>;
using Tracks = std::vector<std::shared_ptr<KeyframeTrack>>;

// Hips.position moving along x at 10 units a second over keys 0, 1, 2: x(t) = 10 t.
Clip walkAlongX(const std::string& name = "walk") {
  // Duration -1 lets the clip take its length from its keys, 2 seconds here; the pose test shows a
  // single key at 0 giving 0.
  return std::make_shared<AnimationClip>(
      name, -1,
      Tracks{std::make_shared<VectorKeyframeTrack>("Hips.position", KeyframeTrack::NumberList{0, 1, 2},
                                                   KeyframeTrack::NumberList{0, 0, 0, 10, 0, 0, 20, 0, 0})});
}

// Hips.position held at one value for a second.
Clip holdAt(double x, double y, double z, const std::string& name = "hold") {
  // Two equal keys make a one-second clip whose value never changes.
  return std::make_shared<AnimationClip>(
      name, -1,
      Tracks{std::make_shared<VectorKeyframeTrack>("Hips.position", KeyframeTrack::NumberList{0, 1},
                                                   KeyframeTrack::NumberList{x, y, z, x, y, z})});
}

Clip holdRotation(const glm::dquat& q, const std::string& name) {
  // Values go four per key in x, y, z, w order.
  return std::make_shared<AnimationClip>(name, -1,
                                         Tracks{std::make_shared<QuaternionKeyframeTrack>(
                                             "Hips.quaternion", KeyframeTrack::NumberList{0, 1},
                                             KeyframeTrack::NumberList{q.x, q.y, q.z, q.w, q.x, q.y, q.z, q.w})});
}

struct Heard {
  std::string type;
  // The action's address, only compared with the tested action's get().
  AnimationAction* action;
  int direction;
  int64_t loopDelta;
  // The action's time when the event was raised, read inside the listener.
  double time;
};

class AnimationMixerTest : public ::testing::Test {
 protected:
  AnimationMixerTest() {
    root->name = "character";
    hips->name = "Hips";
    root->add(hips);
    // The saved value of every Hips.position check: what the mixer restores on stop or mixes in
    // for missing weight.
    hips->position.set(5, 5, 5);
    for (const char* type : {"loop", "finished"}) {
      mixer->addEventListener(type, [this](Event& event) {
        // Every event must carry AnimationEvent details and name the mixer as its target.
        const AnimationEvent* details = AnimationEvent::from(event);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(event.target, mixer.get());
        auto action = event.action.asObject<AnimationAction>();
        heard.push_back({event.type, action.get(), details->direction, details->loopDelta, action->time});
      });
    }
  }

  double x() const { return hips->position.x; }

  std::shared_ptr<Object3D> root = std::make_shared<Object3D>();
  std::shared_ptr<Object3D> hips = std::make_shared<Object3D>();
  std::shared_ptr<AnimationMixer> mixer = std::make_shared<AnimationMixer>(root);
  std::vector<Heard> heard;
};

TEST_F(AnimationMixerTest, OneActionPerClipAndOnePropertyMixerPerTrackName) {
  const Clip walk = walkAlongX();
  const Action action = mixer->clipAction(walk);
  // clipAction keeps one action per clip: the same clip gives the same action, and a null clip
  // gives null.
  EXPECT_EQ(mixer->clipAction(walk), action);
  EXPECT_EQ(mixer->clipAction(nullptr), nullptr);
  PropertyMixer* position = mixer->propertyMixer("Hips.position");
  ASSERT_NE(position, nullptr);
  // referenceCount counts the actions bound to the property, and useCount counts those that are
  // playing.
  EXPECT_EQ(position->referenceCount, 1);

  const Action other = mixer->clipAction(holdAt(1, 2, 3));
  EXPECT_NE(other, action);
  EXPECT_EQ(mixer->propertyMixer("Hips.position"), position);
  EXPECT_EQ(position->referenceCount, 2);
  EXPECT_EQ(position->useCount, 0);

  // Nothing plays before play.
  mixer->update(0.5);
  EXPECT_EQ(x(), 5);
}

TEST_F(AnimationMixerTest, TwoActionsOnOnePropertyBlendHalfwayAndTheLastStopRestores) {
  const Action a = mixer->clipAction(holdAt(1, 2, 3, "a"));
  const Action b = mixer->clipAction(holdAt(3, 6, -5, "b"));
  const glm::dquat qa = glm::angleAxis(0.4, glm::normalize(glm::dvec3(0, 1, 0)));
  const glm::dquat qb = glm::angleAxis(2.0, glm::normalize(glm::dvec3(1, 1, 0)));
  const Action ra = mixer->clipAction(holdRotation(qa, "ra"));
  const Action rb = mixer->clipAction(holdRotation(qb, "rb"));
  a->play();
  b->play();
  ra->play();
  rb->play();
  // Two playing actions share the one position mixer.
  EXPECT_EQ(mixer->propertyMixer("Hips.position")->useCount, 2);

  // Equal weights average the two holds: x (1 + 3) / 2 = 2, y (2 + 6) / 2 = 4, z (3 - 5) / 2 = -1,
  // and the rotation is the halfway slerp.
  mixer->update(0.25);
  EXPECT_DOUBLE_EQ(hips->position.x, 2);
  EXPECT_DOUBLE_EQ(hips->position.y, 4);
  EXPECT_DOUBLE_EQ(hips->position.z, -1);
  const glm::dquat half = glm::slerp(qa, qb, 0.5);
  EXPECT_NEAR(hips->quaternion.x(), half.x, 1e-12);
  EXPECT_NEAR(hips->quaternion.y(), half.y, 1e-12);
  EXPECT_NEAR(hips->quaternion.z(), half.z, 1e-12);
  EXPECT_NEAR(hips->quaternion.w(), half.w, 1e-12);

  // The other user keeps animating the property.
  a->stop();
  mixer->update(0.25);
  EXPECT_EQ(hips->position.x, 3);
  EXPECT_EQ(hips->position.z, -5);

  // The last user gives back the value the property had when the first one started.
  b->stop();
  // stop writes the saved value at once, without an update.
  EXPECT_EQ(hips->position.x, 5);
  EXPECT_EQ(hips->position.y, 5);
  EXPECT_EQ(mixer->propertyMixer("Hips.position")->useCount, 0);
  mixer->stopAllAction();
  // Stopping the rotation actions gives back the identity quaternion Hips had, so w = 1.
  EXPECT_EQ(hips->quaternion.w(), 1);
  EXPECT_EQ(mixer->activeActionCount(), 0u);
  EXPECT_EQ(mixer->activeBindingCount(), 0u);
}

TEST_F(AnimationMixerTest, PlayStopAndStopAllAreIdempotent) {
  // With nothing playing, stopAllAction changes nothing and returns the mixer for chaining.
  EXPECT_EQ(&mixer->stopAllAction(), mixer.get());

  const Action walk = mixer->clipAction(walkAlongX());
  walk->play();
  mixer->update(0.5);
  // A second play neither restarts the action nor adds it again: time stays 0.5, and x is 10 × 0.5
  // = 5.
  walk->play();
  EXPECT_EQ(mixer->activeActionCount(), 1u);
  EXPECT_EQ(walk->time, 0.5);
  EXPECT_DOUBLE_EQ(x(), 5);

  // stop on an action that is not playing only resets it.
  const Action idle = mixer->clipAction(holdAt(0, 0, 0));
  idle->time = 0.7;
  idle->paused = true;
  idle->stop();
  EXPECT_EQ(idle->time, 0);
  EXPECT_FALSE(idle->paused);
  EXPECT_EQ(mixer->activeActionCount(), 1u);
  EXPECT_TRUE(walk->isRunningInMixer());
  EXPECT_FALSE(idle->isRunningInMixer());
}

TEST_F(AnimationMixerTest, UnchangedValuesAreNotWrittenAgain) {
  const Action hold = mixer->clipAction(holdAt(1, 1, 1));
  hold->play();
  mixer->update(0.1);
  EXPECT_EQ(x(), 1);
  // Clearing the flag exposes any write: holding 1 again, and a zero step, must leave it false.
  hips->matrixWorldNeedsUpdate = false;
  mixer->update(0.1);
  mixer->update(0);
  EXPECT_FALSE(hips->matrixWorldNeedsUpdate);
  // The mixer's clock sums the steps, 0.1 + 0.1 + 0.
  EXPECT_DOUBLE_EQ(mixer->time, 0.2);
}

TEST_F(AnimationMixerTest, OneClipSharedByTwoCharacters) {
  const Clip walk = walkAlongX();
  auto otherRoot = std::make_shared<Object3D>();
  auto otherHips = std::make_shared<Object3D>();
  otherHips->name = "Hips";
  otherRoot->add(otherHips);
  AnimationMixer otherMixer(otherRoot);

  const Action mine = mixer->clipAction(walk);
  // Each mixer makes its own action for the shared clip, so the two times advance apart: x = 10 ×
  // 0.5 and 10 × 1.5.
  const Action theirs = otherMixer.clipAction(walk);
  EXPECT_NE(mine, theirs);
  mine->play();
  theirs->play();
  mixer->update(0.5);
  otherMixer.update(1.5);
  EXPECT_DOUBLE_EQ(hips->position.x, 5);
  EXPECT_DOUBLE_EQ(otherHips->position.x, 15);
}

TEST_F(AnimationMixerTest, RepeatRaisesLoopWithItsDeltas) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->play();
  // Repeat is the default loop; at 1.5 the clip has not wrapped, so x = 15.
  mixer->update(1.5);
  EXPECT_TRUE(heard.empty());
  EXPECT_DOUBLE_EQ(x(), 15);

  // 2.5 wraps once past the 2-second end to 0.5, raising loop with delta 1 and giving x = 5.
  mixer->update(1.0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, "loop");
  EXPECT_EQ(heard[0].action, walk.get());
  EXPECT_EQ(heard[0].loopDelta, 1);
  EXPECT_DOUBLE_EQ(heard[0].time, 0.5);
  EXPECT_DOUBLE_EQ(x(), 5);

  // 0.5 + 4.6 = 5.1 lies between two and three clip lengths: one step, two wraps.
  mixer->update(4.6);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].loopDelta, 2);
  // 5.1 - 2 × 2 = 1.1 gives x = 11, and the loop count rises by the two wraps to 3.
  EXPECT_NEAR(walk->time, 1.1, 1e-12);
  EXPECT_EQ(walk->loopCount(), 3);
  EXPECT_NEAR(x(), 11, 1e-9);

  // Backwards across the start wraps by -1.
  walk->timeScale = -1;
  // 1.1 - 3 = -1.9 wraps up to 0.1; the delta is -1, yet loopCount still rises to 4.
  mixer->update(3.0);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2].loopDelta, -1);
  EXPECT_NEAR(walk->time, 0.1, 1e-12);
  EXPECT_EQ(walk->loopCount(), 4);
}

TEST_F(AnimationMixerTest, RepeatWithRepetitionsZeroPlaysOnePass) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->setLoop(LoopRepeat);
  walk->play();
  // The first pass runs to time 2: at 1.0 nothing is raised, and the step to 2.5 ends the pass at
  // 2 instead of wrapping.
  mixer->update(1.0);
  mixer->update(1.5);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, "finished");
  EXPECT_EQ(heard[0].direction, 1);
  EXPECT_EQ(walk->time, 2);
  // Not clamped: disabled, and the property is back at its saved value in the same frame.
  EXPECT_FALSE(walk->enabled);
  EXPECT_EQ(x(), 5);
}

TEST_F(AnimationMixerTest, OnceWithAndWithoutClamping) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->setLoop(LoopOnce);
  walk->clampWhenFinished = true;
  walk->play();
  // Clamped play-once: 1.2 gives x = 12; the next step reaches 2.4, is held at time 2 and raises
  // one finished event.
  mixer->update(1.2);
  EXPECT_DOUBLE_EQ(x(), 12);
  mixer->update(1.2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, "finished");
  EXPECT_EQ(heard[0].direction, 1);
  // Clamped: paused on the last key's pose, however many frames follow.
  EXPECT_TRUE(walk->paused);
  EXPECT_EQ(walk->time, 2);
  EXPECT_EQ(x(), 20);
  mixer->update(1.0);
  mixer->update(1.0);
  EXPECT_EQ(x(), 20);
  EXPECT_EQ(heard.size(), 1u);

  // reset clears the pause: the next update runs from time 0 again.
  walk->reset();
  mixer->update(0.5);
  EXPECT_DOUBLE_EQ(x(), 5);

  // Without clamping the action is disabled at the end and the saved value comes back that frame.
  walk->clampWhenFinished = false;
  // From 0.5, a step of 3 passes the end at 2 and finishes a second time.
  mixer->update(3);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_FALSE(walk->enabled);
  EXPECT_EQ(x(), 5);

  // Running backwards it finishes at the start, direction -1.
  walk->reset();
  walk->timeScale = -1;
  mixer->update(0.5);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2].direction, -1);
  EXPECT_EQ(walk->time, 0);
}

TEST_F(AnimationMixerTest, PingPongPlaysOddPassesReversed) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->setLoop(LoopPingPong);
  // Infinite repetitions keep it bouncing, and each pass that ends raises loop.
  walk->repetitions = std::numeric_limits<double>::infinity();
  walk->play();
  // Odd passes mirror the time: 2.5 reads at 1.5 (15), 3.5 at 0.5 (5), then 4.5 runs forward at
  // 0.5 (5) and 5.0 at 1.0 (10); crossing 2 and 4 raises the two loop events.
  const std::vector<std::pair<double, double>> steps{{1.5, 15}, {1.0, 15}, {1.0, 5}, {1.0, 5}, {0.5, 10}};
  for (const auto& [step, expected] : steps) {
    mixer->update(step);
    EXPECT_NEAR(x(), expected, 1e-9) << "after a step of " << step;
  }
  EXPECT_EQ(heard.size(), 2u);
  // Ping-pong sets zero-slope endings at both ends.
  EXPECT_EQ(walk->interpolantSettings().endingStart, Interpolant::ZeroSlopeEnding);
  EXPECT_EQ(walk->interpolantSettings().endingEnd, Interpolant::ZeroSlopeEnding);
}

TEST_F(AnimationMixerTest, BackwardsMirrorsOnlyTheEvaluation) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->backwards = true;
  walk->setLoop(LoopOnce);
  walk->clampWhenFinished = true;
  walk->play();
  mixer->update(0.5);
  // Time counts forward as usual; only the sampled time is mirrored, 2 - 0.5 = 1.5, giving x = 15.
  EXPECT_EQ(walk->time, 0.5);
  EXPECT_DOUBLE_EQ(x(), 15);
  mixer->update(2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].direction, 1);
  // The clamp holds time at 2, which is sampled backwards at 0, so x = 0 while direction stays 1.
  EXPECT_EQ(x(), 0);
}

TEST_F(AnimationMixerTest, FadesAndCrossFadesReachTheirWeights) {
  // A fade is the caller moving an action's weight from frame to frame; the missing weight is the saved value.
  const Action at10 = mixer->clipAction(holdAt(10, 10, 10, "at10"));
  at10->play();
  for (const double weight : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    at10->weight = weight;
    mixer->update(0.1);
    // x = 5 + weight × (10 - 5): the saved 5 fills the missing weight.
    EXPECT_DOUBLE_EQ(x(), 5 + 5 * weight) << weight;
  }

  // A cross-fade moves weight from one action to the other: the property goes from one pose to the other.
  const Action at30 = mixer->clipAction(holdAt(30, 30, 30, "at30"));
  at30->play();
  for (const double share : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    at10->weight = 1 - share;
    at30->weight = share;
    mixer->update(0.1);
    // x = 10 (1 - share) + 30 share = 10 + 20 share.
    EXPECT_NEAR(x(), 10 + 20 * share, 1e-12) << share;
  }
  // A disabled action weighs nothing, whatever its weight.
  at30->enabled = false;
  // at10 is left at weight 0 by the last share, so only the saved value remains.
  mixer->update(0.1);
  EXPECT_DOUBLE_EQ(x(), 5);
}

TEST_F(AnimationMixerTest, FinishedListenerThatStopsItsAction) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->setLoop(LoopOnce);
  walk->clampWhenFinished = true;
  mixer->addEventListener("finished", [](Event& event) { event.action.asObject<AnimationAction>()->stop(); });
  walk->play();
  mixer->update(1);
  // At time 1 the clip is halfway, so x = 10.
  EXPECT_DOUBLE_EQ(x(), 10);
  // The step reaches the end, and the listener's stop takes the action out of the mixer inside the
  // update.
  mixer->update(5);
  // The fixture's own listener still records the one finished event.
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_FALSE(walk->isRunningInMixer());
  EXPECT_EQ(mixer->activeActionCount(), 0u);
  // The stop restored the saved value, and nothing writes over it afterwards.
  EXPECT_EQ(x(), 5);
  mixer->update(1);
  EXPECT_EQ(x(), 5);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AnimationMixerTest, ListenerPlaysTheNextClip) {
  const Action first = mixer->clipAction(walkAlongX("first"));
  const Action then = mixer->clipAction(holdAt(-1, -1, -1, "then"));
  first->setLoop(LoopOnce);
  first->clampWhenFinished = true;
  mixer->addEventListener("finished", [&](Event&) {
    first->stop();
    // reset returns the action, so play can be chained onto it.
    then->reset().play();
  });
  first->play();
  mixer->update(3);
  mixer->update(0.1);
  // first finishes in the step to 3, and then's held value of -1 is written by the following
  // update.
  EXPECT_EQ(x(), -1);
  EXPECT_TRUE(then->isRunningInMixer());
}

TEST_F(AnimationMixerTest, ClipOfDurationZeroIsAHeldPose) {
  const Clip pose = std::make_shared<AnimationClip>(
      "pose", -1,
      Tracks{std::make_shared<VectorKeyframeTrack>("Hips.position", KeyframeTrack::NumberList{0},
                                                   KeyframeTrack::NumberList{7, 8, 9})});
  // A single key at 0 gives duration 0.
  ASSERT_EQ(pose->duration, 0);
  const Action repeat = mixer->clipAction(pose);
  repeat->play();
  for (int frame = 0; frame < 3; ++frame) mixer->update(0.04);
  // Repeat on a zero-length clip never advances and never raises loop; it holds the only key, so x
  // = 7.
  EXPECT_EQ(repeat->time, 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(x(), 7);
  repeat->stop();

  repeat->setLoop(LoopPingPong);
  repeat->repetitions = 3;
  repeat->play();
  mixer->update(0.04);
  EXPECT_EQ(repeat->time, 0);
  EXPECT_TRUE(heard.empty());
  repeat->stop();

  // Play-once finishes on its first update, even with the time scale of 0 that setDuration gives it.
  repeat->setLoop(LoopOnce);
  repeat->setDuration(1);
  // setDuration divides the clip's duration by the wanted one, so 0 / 1 gives a time scale of 0.
  EXPECT_EQ(repeat->timeScale, 0);
  repeat->play();
  mixer->update(0.04);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, "finished");
  EXPECT_EQ(heard[0].direction, 1);
  // A finished action raises nothing on later updates.
  mixer->update(0.04);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AnimationMixerTest, PausedKeepsItsPoseAndZeroStepsRaiseNothing) {
  const Action walk = mixer->clipAction(walkAlongX());
  walk->setDuration(1);
  // 2 / 1 = 2, so time runs twice as fast: 0.5 seconds reaches time 1 and x = 10.
  EXPECT_EQ(walk->timeScale, 2);
  walk->play();
  mixer->update(0.5);
  EXPECT_EQ(walk->time, 1);
  walk->paused = true;
  // While paused, even ten-second steps leave time and pose unchanged and raise no events.
  for (int frame = 0; frame < 3; ++frame) mixer->update(10);
  EXPECT_EQ(walk->time, 1);
  EXPECT_DOUBLE_EQ(x(), 10);
  EXPECT_TRUE(heard.empty());
}

TEST_F(AnimationMixerTest, UnknownPropertyFailsThePlayAndLeavesTheMixerConsistent) {
  const Clip clip = std::make_shared<AnimationClip>(
      "bad", -1,
      Tracks{std::make_shared<VectorKeyframeTrack>("Hips.position", KeyframeTrack::NumberList{0, 1},
                                                   KeyframeTrack::NumberList{1, 1, 1, 2, 2, 2}),
             std::make_shared<VectorKeyframeTrack>("Hips.colour", KeyframeTrack::NumberList{0, 1},
                                                   KeyframeTrack::NumberList{1, 1, 1, 2, 2, 2})});
  const Action action = mixer->clipAction(clip);
  // Hips has no colour property, so play throws and undoes what it bound: no active action, no
  // binding, and position left unused.
  EXPECT_THROW(action->play(), std::invalid_argument);
  EXPECT_EQ(mixer->activeActionCount(), 0u);
  EXPECT_EQ(mixer->activeBindingCount(), 0u);
  EXPECT_EQ(mixer->propertyMixer("Hips.position")->useCount, 0);

  // The failed track stays inert; the rest of the clip plays.
  action->play();
  mixer->update(0.5);
  // 0.5 lies halfway between the values 1 and 2, so x = 1.5.
  EXPECT_DOUBLE_EQ(x(), 1.5);
  // A track name without an object part cannot be parsed, so clipAction itself throws.
  EXPECT_THROW(mixer->clipAction(std::make_shared<AnimationClip>(
                   "unparsable", -1,
                   Tracks{std::make_shared<VectorKeyframeTrack>("position", KeyframeTrack::NumberList{0},
                                                                KeyframeTrack::NumberList{1, 1, 1})})),
               std::invalid_argument);
}

TEST_F(AnimationMixerTest, TracksOfOneNameWithOtherValueSizesAreRefusedWhenTheActionIsMade) {
  const Action walk = mixer->clipAction(walkAlongX());
  const auto vector = [](const std::string& name, KeyframeTrack::NumberList values) {
    return std::make_shared<VectorKeyframeTrack>(name, KeyframeTrack::NumberList{0, 1}, std::move(values));
  };
  // Against a property mixer another clip made, and between two tracks of one clip.
  const Clip againstMixer =
      std::make_shared<AnimationClip>("flat", -1, Tracks{vector("Hips.position", {1, 1, 2, 2})});
  const Clip withinClip = std::make_shared<AnimationClip>(
      "twice", -1, Tracks{vector("Hips.scale", {1, 1, 1, 2, 2, 2}), vector("Hips.scale", {1, 1, 2, 2})});
  for (const Clip& clip : {againstMixer, withinClip}) {
    try {
      mixer->clipAction(clip);
      ADD_FAILURE() << clip->name << " was accepted";
    } catch (const std::invalid_argument& error) {
      // Both clips are refused in clipAction with a values-per-key message.
      EXPECT_NE(std::string(error.what()).find("values per key"), std::string::npos) << error.what();
    }
  }
  // A refused clip leaves no trace: the position mixer keeps one reference, and no scale mixer is
  // made.
  EXPECT_EQ(mixer->propertyMixer("Hips.position")->referenceCount, 1);
  EXPECT_EQ(mixer->propertyMixer("Hips.scale"), nullptr);

  walk->play();
  mixer->update(0.25);
  // The earlier walk still plays: 10 × 0.25 = 2.5.
  EXPECT_DOUBLE_EQ(x(), 2.5);
}

TEST(AnimationMixer, ActionsOutlivingTheirMixerRefuseToPlay) {
  auto root = std::make_shared<Object3D>();
  Action orphan;
  {
    AnimationMixer mixer(root);
    orphan = mixer.clipAction(walkAlongX());
    orphan->play();
  }
  // Once the mixer is gone, the action reports that it is not running, and both play and stop
  // throw logic_error.
  EXPECT_FALSE(orphan->isRunningInMixer());
  EXPECT_THROW(orphan->play(), std::logic_error);
  EXPECT_THROW(orphan->stop(), std::logic_error);
  // A mixer cannot be made without a root.
  EXPECT_THROW(AnimationMixer(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
