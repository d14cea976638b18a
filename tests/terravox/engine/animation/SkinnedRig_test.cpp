// A walking rig driven through the mixer, checked against bone matrices computed straight from the clip's keys.
// The mixer's root is a skinned mesh whose bones hang beside it, not below it, so the tracks reach them only through
// the mesh's skeleton; the skeleton's bone matrices (world matrix times inverse bind matrix) are what the renderer
// skins with.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::engine {
namespace {

struct BoneSetup {
  std::string name;
  std::string parent;  // empty: child of the character node
  glm::dvec3 rest;
  glm::dvec3 axis;   // swing axis of the walk
  double amplitude;  // swing angle, radians
};

// Dotted names and a name that sanitising would change are part of the rig on purpose.
const std::vector<BoneSetup> bones{
    {"Hips", "", {0, 1, 0}, {0, 1, 0}, 0.15},
    {"Spine", "Hips", {0, 0.3, 0}, {1, 0, 0}, 0.1},
    {"Head", "Spine", {0, 0.4, 0.05}, {0, 1, 0}, 0.3},
    {"Thigh.L", "Hips", {0.1, -0.1, 0}, {1, 0, 0}, 0.6},
    {"Shin.L", "Thigh.L", {0, -0.45, 0}, {1, 0, 0}, 0.8},
    {"Thigh.R", "Hips", {-0.1, -0.1, 0}, {1, 0, 0}, -0.6},
    {"Shin.R", "Thigh.R", {0, -0.45, 0}, {1, 0, 0}, -0.8},
    {"Arm.L", "Spine", {0.2, 0.25, 0}, {1, 0, 0.3}, -0.5},
    {"Arm.R", "Spine", {-0.2, 0.25, 0}, {1, 0, -0.3}, 0.5},
};

const std::vector<double> keyTimes{0, 0.25, 0.5, 0.75, 1.0};

// The rotation of one bone at key k: a swing forth and back, the same at the first and the last key.
glm::dquat keyRotation(const BoneSetup& bone, size_t k) {
  const double phase = std::sin(2 * M_PI * keyTimes[k] / keyTimes.back());
  return glm::angleAxis(bone.amplitude * phase, glm::normalize(bone.axis));
}

// The hips bob up and down twice per step.
glm::dvec3 keyHipsPosition(size_t k) {
  return {0, 1 + 0.05 * std::cos(4 * M_PI * keyTimes[k] / keyTimes.back()), 0.1 * keyTimes[k]};
}

std::shared_ptr<AnimationClip> makeWalk() {
  std::vector<std::shared_ptr<KeyframeTrack>> tracks;
  std::vector<double> hips;
  for (size_t k = 0; k < keyTimes.size(); ++k) {
    const glm::dvec3 p = keyHipsPosition(k);
    hips.insert(hips.end(), {p.x, p.y, p.z});
  }
  tracks.push_back(std::make_shared<VectorKeyframeTrack>("Hips.position", keyTimes, hips));
  for (const BoneSetup& bone : bones) {
    std::vector<double> values;
    for (size_t k = 0; k < keyTimes.size(); ++k) {
      const glm::dquat q = keyRotation(bone, k);
      values.insert(values.end(), {q.x, q.y, q.z, q.w});
    }
    tracks.push_back(std::make_shared<QuaternionKeyframeTrack>(bone.name + ".quaternion", keyTimes, values));
  }
  return std::make_shared<AnimationClip>("walk", -1, tracks);
}

// The local pose of a bone at clip time t, evaluated from the keys without the animation system.
glm::dmat4 referenceLocal(const BoneSetup& bone, double t) {
  size_t k = 0;
  while (k + 2 < keyTimes.size() && t >= keyTimes[k + 1]) ++k;
  const double alpha = (t - keyTimes[k]) / (keyTimes[k + 1] - keyTimes[k]);
  const glm::dquat rotation = glm::slerp(keyRotation(bone, k), keyRotation(bone, k + 1), alpha);
  const glm::dvec3 position =
      bone.name == "Hips" ? glm::mix(keyHipsPosition(k), keyHipsPosition(k + 1), alpha) : bone.rest;
  return glm::translate(glm::dmat4(1), position) * glm::mat4_cast(rotation);
}

glm::dmat4 toGlm(const Matrix4& m) {
  glm::dmat4 result;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) result[column][row] = m.elements[column * 4 + row];
  }
  return result;
}

TEST(SkinnedRig, WalkThroughTheMixerMatchesBoneMatricesFromTheKeys) {
  auto character = std::make_shared<Object3D>();
  character->name = "Walker";
  std::map<std::string, std::shared_ptr<Bone>> nodes;
  std::vector<std::shared_ptr<Bone>> boneList;
  for (const BoneSetup& bone : bones) {
    auto node = std::make_shared<Bone>();
    node->name = bone.name;
    node->position.set(bone.rest.x, bone.rest.y, bone.rest.z);
    if (bone.parent.empty()) {
      character->add(node);
    } else {
      nodes.at(bone.parent)->add(node);
    }
    nodes[bone.name] = node;
    boneList.push_back(node);
  }
  character->updateMatrixWorld(true);
  std::map<std::string, glm::dmat4> inverseBind;
  for (const BoneSetup& bone : bones) inverseBind[bone.name] = glm::inverse(toGlm(nodes[bone.name]->matrixWorld));

  auto body = std::make_shared<SkinnedMesh>();
  body->name = "Body";
  character->add(body);
  auto skeleton = std::make_shared<Skeleton>(boneList);
  body->bind(skeleton, Matrix4());

  AnimationMixer mixer(body);
  int loops = 0;
  mixer.addEventListener("loop", [&](Event&) { ++loops; });
  mixer.clipAction(makeWalk())->play();

  const double delta = 0.04;
  double clipTime = 0;
  for (int frame = 0; frame < 60; ++frame) {
    mixer.update(delta);
    character->updateMatrixWorld();
    skeleton->update();
    clipTime += delta;
    if (clipTime >= 1.0) clipTime -= std::floor(clipTime);

    const terravox_gl::Float32Array& matrices = *skeleton->boneMatrices;
    std::map<std::string, glm::dmat4> world;
    for (size_t b = 0; b < bones.size(); ++b) {
      const BoneSetup& bone = bones[b];
      const glm::dmat4 parent = bone.parent.empty() ? glm::dmat4(1) : world.at(bone.parent);
      world[bone.name] = parent * referenceLocal(bone, clipTime);
      const glm::dmat4 expected = world[bone.name] * inverseBind[bone.name];
      for (int i = 0; i < 16; ++i) {
        // Matrices store 32-bit floats: a few units in the last place of values around 1.
        ASSERT_NEAR(matrices[16 * b + i], expected[i / 4][i % 4], 2e-6)
            << bone.name << " frame " << frame << " element " << i;
      }
    }
  }
  EXPECT_EQ(loops, 2);
}

}  // namespace
}  // namespace terravox::engine
