/*
 * Checks the mixer that blends weighted values for one bound property before writing the result to
 * the node. Values arrive at the start of the mixer's buffer, and accumulate adds them with a
 * weight into a numbered accumulation region. apply fills any weight short of 1 from the state
 * stored by saveOriginalState, then writes through the binding. The tests trace exact writes,
 * means, quaternion slerp, fill from the saved value, skipped unchanged writes, additive blends
 * and the choice made for flags.
 */
#include "terravox/engine/animation/PropertyMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/Console.h"
#include "terravox/engine/animation/PropertyBinding.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {
namespace {

// One property mixer over a node's property, fed by hand the way actions feed it: write region 0, accumulate.
class PropertyMixerTest : public ::testing::Test {
 protected:
  PropertyMixerTest() {
    root->name = "root";
    hips->name = "Hips";
    root->add(hips);
  }

  // The mixer takes ownership of a new binding to the hips property; type and size give the value
  // kind and how many numbers make one value.
  PropertyMixer make(const std::string& property, const std::string& type, size_t size) {
    return PropertyMixer(std::make_unique<PropertyBinding>(root, "Hips." + property), type, size);
  }

  static void incoming(PropertyMixer& mixer, const std::vector<double>& value) {
    // Copies the value to offset 0 of the buffer, which accumulate reads in every test here.
    std::copy(value.begin(), value.end(), mixer.buffer->begin());
  }

  std::shared_ptr<Object3D> root = std::make_shared<Object3D>();
  std::shared_ptr<Object3D> hips = std::make_shared<Object3D>();
};

TEST_F(PropertyMixerTest, OneValueAtWeightOneIsWrittenExactly) {
  hips->position.set(9, 9, 9);
  PropertyMixer mixer = make("position", "vector", 3);
  mixer.saveOriginalState();
  incoming(mixer, {0.1, 0.2, 0.30000000000000004});
  // A single weight of 1 must reproduce the incoming numbers bit for bit, even
  // 0.30000000000000004.
  mixer.accumulate(1, 1);
  mixer.apply(1);
  EXPECT_EQ(hips->position.x, 0.1);
  EXPECT_EQ(hips->position.y, 0.2);
  EXPECT_EQ(hips->position.z, 0.30000000000000004);
}

TEST_F(PropertyMixerTest, EqualWeightsGiveTheMean) {
  PropertyMixer mixer = make("position", "vector", 3);
  mixer.saveOriginalState();
  incoming(mixer, {1, 2, 3});
  mixer.accumulate(0, 1);
  incoming(mixer, {3, 6, -5});
  mixer.accumulate(0, 1);
  incoming(mixer, {2, 1, 5});
  mixer.accumulate(0, 1);
  // Three weights of 1 average to (1+3+2)/3 = 2, (2+6+1)/3 = 3 and (3-5+5)/3 = 1.
  mixer.apply(0);
  EXPECT_DOUBLE_EQ(hips->position.x, 2);
  EXPECT_DOUBLE_EQ(hips->position.y, 3);
  EXPECT_DOUBLE_EQ(hips->position.z, 1);
}

TEST_F(PropertyMixerTest, TwoQuaternionsGiveTheHalfwaySlerp) {
  PropertyMixer mixer = make("quaternion", "quaternion", 4);
  mixer.saveOriginalState();
  const glm::dquat a = glm::angleAxis(0.3, glm::normalize(glm::dvec3(1, 2, 3)));
  const glm::dquat b = glm::angleAxis(1.7, glm::normalize(glm::dvec3(-2, 1, 0.5)));
  incoming(mixer, {a.x, a.y, a.z, a.w});
  mixer.accumulate(0, 1);
  incoming(mixer, {b.x, b.y, b.z, b.w});
  // Two equal weights on quaternions give the slerp at 0.5, not a mean of components, to within
  // 1e-12.
  mixer.accumulate(0, 1);
  mixer.apply(0);
  const glm::dquat expected = glm::slerp(a, b, 0.5);
  EXPECT_NEAR(hips->quaternion.x(), expected.x, 1e-12);
  EXPECT_NEAR(hips->quaternion.y(), expected.y, 1e-12);
  EXPECT_NEAR(hips->quaternion.z(), expected.z, 1e-12);
  EXPECT_NEAR(hips->quaternion.w(), expected.w, 1e-12);
}

TEST_F(PropertyMixerTest, MissingWeightIsFilledWithTheSavedValue) {
  hips->position.set(10, 20, 30);
  PropertyMixer mixer = make("position", "vector", 3);
  mixer.saveOriginalState();
  incoming(mixer, {0, 0, 0});
  // With weight 0.25 on zeros, the missing 0.75 comes from the saved (10, 20, 30): x = 7.5, y =
  // 15, z = 22.5.
  mixer.accumulate(0, 0.25);
  mixer.apply(0);
  EXPECT_DOUBLE_EQ(hips->position.x, 7.5);
  EXPECT_DOUBLE_EQ(hips->position.z, 22.5);

  // Weight 0 (nothing accumulated) brings the saved value back.
  mixer.apply(1);
  EXPECT_EQ(hips->position.x, 10);
  EXPECT_EQ(hips->position.z, 30);

  hips->position.set(1, 1, 1);
  // Restoring writes back the state saved before any blend, whatever the node holds now.
  mixer.restoreOriginalState();
  EXPECT_EQ(hips->position.y, 20);
}

TEST_F(PropertyMixerTest, WritesOnlyWhatChanged_AndNaNAlways) {
  hips->position.set(1, 2, 3);
  PropertyMixer mixer = make("position", "vector", 3);
  mixer.saveOriginalState();
  hips->matrixWorldNeedsUpdate = false;

  // A first frame equal to the saved value writes nothing.
  incoming(mixer, {1, 2, 3});
  mixer.accumulate(0, 1);
  // The blend equals what was saved, so nothing is written and the world-matrix flag stays false.
  mixer.apply(0);
  EXPECT_FALSE(hips->matrixWorldNeedsUpdate);

  incoming(mixer, {1, 2, 4});
  mixer.accumulate(1, 1);
  mixer.apply(1);
  EXPECT_TRUE(hips->matrixWorldNeedsUpdate);
  EXPECT_EQ(hips->position.z, 4);

  // The same value again: no write.
  hips->matrixWorldNeedsUpdate = false;
  // The buffer still holds (1, 2, 4), the value last written, so this apply changes nothing.
  mixer.accumulate(0, 1);
  mixer.apply(0);
  EXPECT_FALSE(hips->matrixWorldNeedsUpdate);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN never equals the previous value, so a NaN component forces a write on every frame, in
  // either region.
  for (int frame = 0; frame < 2; ++frame) {
    hips->matrixWorldNeedsUpdate = false;
    incoming(mixer, {nan, 2, 4});
    mixer.accumulate(frame % 2, 1);
    mixer.apply(frame % 2);
    EXPECT_TRUE(hips->matrixWorldNeedsUpdate) << frame;
  }
}

TEST_F(PropertyMixerTest, AdditiveBlendsStartFromTheirIdentity) {
  hips->position.set(1, 2, 3);
  PropertyMixer vector = make("position", "vector", 3);
  vector.saveOriginalState();
  // The region starting four values in, offset 12 for size 3, holds the additive identity, zeros
  // for a vector.
  EXPECT_EQ(std::vector<double>(vector.buffer->begin() + 12, vector.buffer->begin() + 15),
            (std::vector<double>{0, 0, 0}));
  incoming(vector, {2, 2, 2});
  // Half the incoming (2, 2, 2) is added to the saved (1, 2, 3): x = 1 + 1 = 2 and z = 3 + 1 = 4.
  vector.accumulateAdditive(0.5);
  vector.apply(0);
  EXPECT_EQ(hips->position.x, 2);
  EXPECT_EQ(hips->position.z, 4);

  PropertyMixer rotation = make("quaternion", "quaternion", 4);
  rotation.saveOriginalState();
  // For a quaternion of size 4 the same region starts at 16 and holds the identity rotation (0, 0,
  // 0, 1).
  EXPECT_EQ(std::vector<double>(rotation.buffer->begin() + 16, rotation.buffer->begin() + 20),
            (std::vector<double>{0, 0, 0, 1}));
  // A full-weight additive quarter turn on top of the saved identity.
  const double s = std::sqrt(0.5);
  incoming(rotation, {0, s, 0, s});
  rotation.accumulateAdditive(1);
  rotation.apply(1);
  EXPECT_NEAR(hips->quaternion.y(), s, 1e-15);
  EXPECT_NEAR(hips->quaternion.w(), s, 1e-15);
}

TEST_F(PropertyMixerTest, TextAndFlagTypesSelectTheHeavierValue) {
  platform::Console::Capture console;
  PropertyMixer flag = make("visible", "bool", 1);
  // Constructing a mixer of type bool prints this line.
  EXPECT_EQ(console.text(), "PropertyMixer  todo  typeName: bool");
  flag.saveOriginalState();
  incoming(flag, {0});
  flag.accumulate(0, 0.6);
  // Weight 0.6 for false beats the 0.4 left to the saved true, so the flag turns false.
  flag.apply(0);
  EXPECT_FALSE(hips->visible);
  incoming(flag, {0});
  flag.accumulate(1, 0.4);
  flag.apply(1);
  // In region 1 false has only 0.4 and the saved true fills 0.6, so true wins.
  EXPECT_TRUE(hips->visible);
}

}  // namespace
}  // namespace terravox::engine
