#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Hermite curve of glTF cubic-spline keys (per key: in-tangent, value, out-tangent, each `size` numbers), written
// out from the standard basis functions: the first value before the first key, the last from the last key on.
std::vector<double> hermite(const std::vector<double>& times, const std::vector<double>& keys, size_t size, double t) {
  const auto group = [&](size_t key, size_t which) {
    return std::vector<double>(keys.begin() + static_cast<long>(key * 3 * size + which * size),
                               keys.begin() + static_cast<long>(key * 3 * size + (which + 1) * size));
  };
  if (t < times.front()) return group(0, 1);
  if (t >= times.back()) return group(times.size() - 1, 1);
  size_t k = 0;
  while (!(t < times[k + 1])) ++k;
  const double dt = times[k + 1] - times[k];
  const double s = (t - times[k]) / dt;
  const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
  const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
  const auto v0 = group(k, 1), b0 = group(k, 2), a1 = group(k + 1, 0), v1 = group(k + 1, 1);
  std::vector<double> result(size);
  for (size_t i = 0; i < size; ++i) result[i] = h00 * v0[i] + h10 * dt * b0[i] + h01 * v1[i] + h11 * dt * a1[i];
  return result;
}

void useCubicSpline(KeyframeTrack& track) {
  track.createInterpolant = [&track](std::shared_ptr<std::vector<double>> result) {
    return std::make_unique<GLTFCubicSplineInterpolant>(track.times, track.values, track.getValueSize() / 3,
                                                        std::move(result));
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
  mixer.update(0);
  const double step = 0.15;
  for (int i = 0; i < 20; ++i) {
    const double t = i * step;
    SCOPED_TRACE("t = " + std::to_string(t));
    const auto position = hermite(times, moves, 3, t);
    const auto rotation = hermite(times, turns, 4, t);
    EXPECT_NEAR(hips->position.x, position[0], 1e-6);
    EXPECT_NEAR(hips->position.y, position[1], 1e-6);
    EXPECT_NEAR(hips->position.z, position[2], 1e-6);
    EXPECT_NEAR(hips->quaternion.x(), rotation[0], 1e-6);
    EXPECT_NEAR(hips->quaternion.y(), rotation[1], 1e-6);
    EXPECT_NEAR(hips->quaternion.z(), rotation[2], 1e-6);
    EXPECT_NEAR(hips->quaternion.w(), rotation[3], 1e-6);
    mixer.update(step);
  }

  cubicAction->stop();
  linearAction->play();
  mixer.update(0.25);
  EXPECT_NEAR(hips->position.x, 2.5, 1e-9);
  EXPECT_NEAR(hips->position.y, 5, 1e-9);
  EXPECT_NEAR(hips->position.z, 7.5, 1e-9);
}

}  // namespace
}  // namespace terravox::addons
