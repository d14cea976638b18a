/*
 * Checks keyframe tracks and the clips that hold them: each track kind is built from a name, a
 * list of key times and a flat list of values, and picks an interpolant object from its
 * interpolation code. The tests ask each track for an interpolant and check its dynamic type,
 * check how unsupported codes are reported, and trace numbers through scaling and evaluation.
 * Later tests show that times and values given as shared lists or native arrays are viewed rather
 * than copied. They also cover clip duration, lookup by name, cloning and JSON output.
 */
#include "terravox/engine/animation/KeyframeTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/AnimationUtils.h"
#include "terravox/engine/animation/tracks/NumberKeyframeTrack.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"
#include "terravox/engine/math/interpolants/CubicInterpolant.h"
#include "terravox/engine/math/interpolants/DiscreteInterpolant.h"
#include "terravox/engine/math/interpolants/LinearInterpolant.h"
#include "terravox/engine/math/interpolants/QuaternionLinearInterpolant.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Int16Array.h"

namespace terravox::engine {
namespace {

// True when the interpolant the track builds has the dynamic type Kind; a fresh call is made each
// time, so the answer follows every setInterpolation done before.
template <typename Kind>
bool interpolantIs(KeyframeTrack& track) {
  return dynamic_cast<Kind*>(track.createInterpolant(nullptr).get()) != nullptr;
}

TEST(KeyframeTrack, KindsChooseTheirInterpolantsPerCode) {
  NumberKeyframeTrack number("Face.morphTargetInfluences", {0, 1}, {0, 1});
  VectorKeyframeTrack vector("Hips.position", {0, 1}, {0, 0, 0, 1, 1, 1});
  QuaternionKeyframeTrack quaternion("Hips.quaternion", {0, 1}, {0, 0, 0, 1, 0, 0, 0, 1});

  // Linear is the default of every kind; quaternions interpolate spherically.
  EXPECT_TRUE(interpolantIs<LinearInterpolant>(number));
  EXPECT_TRUE(interpolantIs<LinearInterpolant>(vector));
  EXPECT_TRUE(interpolantIs<QuaternionLinearInterpolant>(quaternion));

  // The discrete code is accepted by all three kinds, quaternions included.
  for (KeyframeTrack* track : std::vector<KeyframeTrack*>{&number, &vector, &quaternion}) {
    track->setInterpolation(InterpolateDiscrete);
    EXPECT_TRUE(interpolantIs<DiscreteInterpolant>(*track)) << track->name;
  }
  // Smooth is asked only of the number and vector tracks; a smooth quaternion track is refused in
  // the next test.
  number.setInterpolation(InterpolateSmooth);
  vector.setInterpolation(InterpolateSmooth);
  EXPECT_TRUE(interpolantIs<CubicInterpolant>(number));
  EXPECT_TRUE(interpolantIs<CubicInterpolant>(vector));

  EXPECT_EQ(number.valueTypeName(), "number");
  EXPECT_EQ(vector.valueTypeName(), "vector");
  EXPECT_EQ(quaternion.valueTypeName(), "quaternion");
}

TEST(KeyframeTrack, UnsupportedCodeWarnsAndFallsBackToLinearOrKeepsTheFactory) {
  platform::Console::Capture console;
  // The last constructor argument is the interpolation code; 9999 is one no track supports, so the
  // track prints one warning with its kind and name and keeps linear.
  VectorKeyframeTrack fresh("Hips.position", {0, 1}, {0, 0, 0, 1, 1, 1}, 9999);
  EXPECT_TRUE(interpolantIs<LinearInterpolant>(fresh));
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{"ENGINE.KeyframeTrack: unsupported interpolation for vector keyframe track named "
                                     "Hips.position"});

  console.clear();
  // Once a supported code is set, a later unsupported one leaves that code's factory in place and
  // still warns exactly once.
  fresh.setInterpolation(InterpolateDiscrete);
  fresh.setInterpolation(9999);
  EXPECT_TRUE(interpolantIs<DiscreteInterpolant>(fresh));
  EXPECT_EQ(console.lines().size(), 1u);

  // Rotations have no smooth curve: the request is refused the same way.
  console.clear();
  QuaternionKeyframeTrack rotation("Hips.quaternion", {0}, {0, 0, 0, 1}, InterpolateSmooth);
  EXPECT_TRUE(interpolantIs<QuaternionLinearInterpolant>(rotation));
  EXPECT_EQ(console.text(),
            "ENGINE.KeyframeTrack: unsupported interpolation for quaternion keyframe track named Hips.quaternion");
  // Calling the smooth factory directly on a quaternion track throws instead of building a curve.
  EXPECT_THROW(rotation.InterpolantFactoryMethodSmooth(nullptr), std::logic_error);
}

TEST(KeyframeTrack, NoKeysIsRefusedWithTheTrackName) {
  try {
    // Empty times and values fail in the constructor, and the message carries the track name.
    VectorKeyframeTrack track("Arm.position", std::vector<double>{}, std::vector<double>{});
    FAIL() << "a track without keys was made";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "ENGINE.KeyframeTrack: no keyframes in track named Arm.position");
  }
}

TEST(KeyframeTrack, ValueSizeTruncates) {
  const std::vector<double> twelve(12, 0.5), ten(10, 0.5);
  // Value size is the value count divided by the key count in whole numbers: 12 / 3 = 4, and 10 /
  // 3 = 3.33 is cut to 3.
  EXPECT_EQ(NumberKeyframeTrack("a.morphTargetInfluences", {0, 1, 2}, twelve).getValueSize(), 4u);
  EXPECT_EQ(NumberKeyframeTrack("a.morphTargetInfluences", {0, 1, 2}, ten).getValueSize(), 3u);
}

TEST(KeyframeTrack, SharedListsStayShared_AndScaleWorksInPlace) {
  auto times = std::make_shared<std::vector<double>>(std::vector<double>{0, 0.5, 1});
  // The times are passed as a shared pointer, and the track keeps that same list, as the pointer
  // comparison below shows.
  VectorKeyframeTrack track("Hips.position", times, std::vector<double>(9, 0));
  EXPECT_EQ(track.times.list(), times);

  // Scaling by 1 changes nothing; scaling by 2 multiplies each time in the caller's own list,
  // giving 0, 1, 2.
  track.scale(1.0);
  EXPECT_EQ(*times, (std::vector<double>{0, 0.5, 1}));
  track.scale(2);
  EXPECT_EQ(*times, (std::vector<double>{0, 1, 2}));
  // Converting a null list is refused with invalid_argument.
  EXPECT_THROW(AnimationUtils::convertArray(std::shared_ptr<std::vector<double>>()), std::invalid_argument);
}

// Loaded clips keep their keys in the native arrays the accessors were decoded into: scaling a clip's tracks shows
// in those arrays, writes to the arrays show in the tracks, and the interpolants read the arrays' own element types.
TEST(KeyframeTrack, NativeArraysAreViewedNotCopied) {
  terravox_gl::Float32Array keys = terravox_gl::Float32Array::from({0, 0.25, 1.5});
  terravox_gl::Int16Array positions = terravox_gl::Int16Array::from({0, -2, 4, 10, 20, -30, 100, 200, 300});
  terravox_gl::Float32Array rotations = terravox_gl::Float32Array::from({0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0});
  auto move = std::make_shared<VectorKeyframeTrack>("Hips.position", keys, positions);
  auto turn = std::make_shared<QuaternionKeyframeTrack>("Hips.quaternion", keys, rotations);
  // A negative duration makes the clip compute it: the last key of both tracks is 1.5.
  AnimationClip clip("walk", -1, {move, turn});
  EXPECT_EQ(clip.duration, 1.5);
  EXPECT_TRUE(move->times.sharesWith(turn->times));

  // Both tracks view the same three keys, so each track's scale by 2 hits them: 0.25 becomes 1 and
  // 1.5 becomes 6.
  for (const auto& track : clip.tracks) track->scale(2);
  // Both tracks view the same key array, so it is scaled twice.
  EXPECT_EQ(keys[0], 0.0);
  EXPECT_EQ(keys[1], 1.0);
  EXPECT_EQ(keys[2], 6.0);
  EXPECT_EQ(move->times[2], 6.0);

  // Element 4 is the y of the second position key, so that key becomes (10, 40, -30).
  positions[4] = 40;
  auto result = std::make_shared<std::vector<double>>(3);
  auto linear = move->createInterpolant(result);
  // At 0.5 the keys at times 0 and 1 are blended half and half: (0+10)/2 = 5, (-2+40)/2 = 19,
  // (4-30)/2 = -13; a time of 10, past the last key at 6, gives the last key.
  EXPECT_EQ(linear->evaluate(0.5), (std::vector<double>{5, 19, -13}));
  EXPECT_EQ(linear->evaluate(10), (std::vector<double>{100, 200, 300}));

  // Halfway between the rotations about y and z, read from 32-bit floats.
  auto quaternion = std::make_shared<std::vector<double>>(4);
  auto spherical = turn->createInterpolant(quaternion);
  // Time 3.5 lies halfway between the keys at 1 and 6, so alpha = 2.5 / 5 = 0.5 between (0,1,0,0)
  // and (0,0,1,0).
  spherical->evaluate(3.5);
  const double half = std::sqrt(0.5);
  EXPECT_NEAR((*quaternion)[0], 0, 1e-12);
  EXPECT_NEAR((*quaternion)[1], half, 1e-12);
  EXPECT_NEAR((*quaternion)[2], half, 1e-12);
  EXPECT_NEAR((*quaternion)[3], 0, 1e-12);

  // The track holds its own holder of the memory: disposing the caller's array leaves the track working.
  keys.dispose();
  EXPECT_EQ(move->times[1], 1.0);
  terravox_gl::Float32Array gone = terravox_gl::Float32Array::from({1});
  gone.dispose();
  // A disposed native array is refused when converted.
  EXPECT_THROW(AnimationUtils::convertArray(gone), std::invalid_argument);
}

TEST(AnimationClip, DurationFromTracksWhenNegative) {
  auto a =
      std::make_shared<VectorKeyframeTrack>("a.position", KeyframeTrack::NumberList{0, 1.5}, std::vector<double>(6, 0));
  auto b = std::make_shared<NumberKeyframeTrack>("b.morphTargetInfluences", KeyframeTrack::NumberList{0.5, 2.0},
                                                 KeyframeTrack::NumberList{0, 1});
  // With duration -1 the clip takes the largest last key, 1.5 for a and 2.0 for b, so 2.0; with no
  // tracks it is 0, and a given non-negative duration is kept.
  EXPECT_EQ(AnimationClip("walk", -1, {a, b}).duration, 2.0);
  EXPECT_EQ(AnimationClip("walk", -1, {}).duration, 0.0);
  EXPECT_EQ(AnimationClip("walk", 0.75, {a, b}).duration, 0.75);

  AnimationClip clip("walk", -1, {a, b});
  EXPECT_EQ(clip.blendMode, NormalAnimationBlendMode);
  // Each clip gets a 36-character uuid that differs from that of any other clip made here.
  EXPECT_EQ(clip.uuid.size(), 36u);
  EXPECT_NE(clip.uuid, AnimationClip("walk", -1, {}).uuid);
}

TEST(AnimationClip, FindByNameCloneAndJson) {
  auto first = std::make_shared<AnimationClip>("idle", 1, std::vector<std::shared_ptr<KeyframeTrack>>{});
  auto second = std::make_shared<AnimationClip>("idle", 2, std::vector<std::shared_ptr<KeyframeTrack>>{});
  auto walk = std::make_shared<AnimationClip>("walk", 3, std::vector<std::shared_ptr<KeyframeTrack>>{});
  // When several clips share a name, the first in list order is returned; no match gives null.
  EXPECT_EQ(AnimationClip::findByName({walk, first, second}, "idle"), first);
  EXPECT_EQ(AnimationClip::findByName({walk, first}, "run"), nullptr);

  const auto copy = walk->clone();
  EXPECT_EQ(copy->name, "walk");
  EXPECT_EQ(copy->duration, 3);
  // A clone keeps name and duration but gets its own uuid.
  EXPECT_NE(copy->uuid, walk->uuid);

  const platform::ValueMap json = walk->toJSON();
  // The JSON map keeps its keys in this order, and a clip without tracks writes an empty track
  // list.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"name", "duration", "tracks", "uuid", "blendMode"}));
  EXPECT_EQ(json.at("tracks").size(), 0u);
  EXPECT_EQ(json.at("blendMode").asInt(), 2500);
  EXPECT_EQ(json.at("duration").asDouble(), 3.0);
}

}  // namespace
}  // namespace terravox::engine
