#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "terravox/addons/loaders/gltf/GLTFCubicSplineInterpolant.h"
#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::addons {
namespace {

using engine::AnimationClip;
using engine::KeyframeTrack;
using Tracks = std::vector<std::shared_ptr<KeyframeTrack>>;

// The interpolant the glTF loader installs: rotations come out as unit quaternions.
void useCubicSpline(KeyframeTrack& track) {
  track.createInterpolant = [&track](std::shared_ptr<std::vector<double>> result) {
    return std::make_unique<GLTFCubicSplineInterpolant>(track.times, track.values, track.getValueSize() / 3,
                                                        std::move(result), track.valueTypeName() == "quaternion");
  };
}

// Cubic translation and rotation keys (three each) and a linear translation clip on the same node share one
// mixer: the property mixers hold one value (3 and 4 numbers), not the 9 and 12 numbers of a cubic key.
TEST(GLTFAnimationMixerTest, CubicAndLinearClipsOfOneNodePlayOnOneMixer) {
  const std::vector<double> times{0.5, 1.2, 2.0};
  const std::vector<double> moves{0, 0,   0, 1, 2, 3,  4, -1, 2, 1,  1, 1, -2, 5,
                                  0, 0.5, 0, 3, 3, -3, 1, 6,  1, -4, 0, 0, 0};
  const std::vector<double> turns{0,    0,   0,   0, 0, 0,   0,      1,      0.3, -0.2, 0.1, 0,
                                  1,    -1,  0.5, 0, 0, 0.6, 0.8,    0,      0.2, 0.2,  0,   0.4,
                                  -0.5, 0.1, 0,   0, 0, 0,   0.7071, 0.7071, 0,   0,    0,   0};
  auto move = std::make_shared<engine::VectorKeyframeTrack>("Hips.position", times, moves);
  auto turn = std::make_shared<engine::QuaternionKeyframeTrack>("Hips.quaternion", times, turns);
  useCubicSpline(*move);
  useCubicSpline(*turn);
  EXPECT_EQ(move->getValueSize(), 9u);
  // Longer than the keys, so the last steps lie after the last key.
  auto cubic = std::make_shared<AnimationClip>("cubic", 3.0, Tracks{move, turn});
  auto linear = std::make_shared<AnimationClip>(
      "linear", -1,
      Tracks{std::make_shared<engine::VectorKeyframeTrack>("Hips.position", KeyframeTrack::NumberList{0, 1},
                                                           KeyframeTrack::NumberList{0, 0, 0, 10, 20, 30})});

  auto root = std::make_shared<engine::Object3D>();
  auto hips = std::make_shared<engine::Object3D>();
  hips->name = "Hips";
  root->add(hips);
  engine::AnimationMixer mixer(root);
  auto cubicAction = mixer.clipAction(cubic);
  auto linearAction = mixer.clipAction(linear);
  ASSERT_NE(linearAction, nullptr);

  cubicAction->play();
  gltf_test::expectCubicPlayback(mixer, *hips, times, moves, turns);

  cubicAction->stop();
  linearAction->play();
  mixer.update(0.25);
  EXPECT_NEAR(hips->position.x, 2.5, 1e-9);
  EXPECT_NEAR(hips->position.y, 5, 1e-9);
  EXPECT_NEAR(hips->position.z, 7.5, 1e-9);
}

}  // namespace
}  // namespace terravox::addons
