// Creatures the player kills in the whole town: their bodies stay where they fell, in their death pose, whatever the
// scripts that answer the player's coming and going (strolls, walks, the dogs' habits) do around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/CoastWorld.h"
#include "kelvara3d/town/Town.h"
#include "support/ActiveClips.h"
#include "support/TownFixture.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using coast_test::arriveAt;
using coast_test::pauseFrames;
using coast_test::resumeFrames;
using terravox::Space;
using terravox_test::TownFixture;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Far from every creature and from the rooms around them: the kindling field in the west.
constexpr double awayX = 197.269;
constexpr double awayY = 114.397;

class DeadCreaturesTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  static TownFixture& town() {
    TownFixture::Options options;
    options.districts = Town::districts().size();
    options.sounds = coast_test::coastSounds();
    return TownFixture::shared(options);
  }
  // The first living registered character of that name.
  static Pointer living(StateKelvara3D& state, const std::string& name) {
    for (const Pointer& npc : state.npcs) {
      if (terravox::Mob::getName(*npc) == name && !StateKelvara3D::actorIsDead(*npc)) return npc;
    }
    return nullptr;
  }
};

// Each is struck down with a sword where it stands, after the player's coming has set it going; the player goes
// far away, comes back beside the body and stays a minute.
TEST_F(DeadCreaturesTest, AKilledCreaturesBodyKeepsItsPlaceAndPoseWhenThePlayerComesBack) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  const std::vector<std::string> creatures{"sheep", "crab",    "wilddog",    "dog",     "rat",
                                           "cat",   "trixie3", "storemanii", "sheperd2"};
  StateKelvara3D::weapon = "sword";
  for (const std::string& name : creatures) {
    SCOPED_TRACE(name);
    state.setHealth(1.0);
    const Pointer creature = living(state, name);
    ASSERT_TRUE(creature);
    auto at = Space::localToWorldObj(*creature);
    ASSERT_GT(std::hypot(at.x - awayX, at.y - awayY), 100.0);
    arriveAt(town, at.x, at.y - 1);
    at = Space::localToWorldObj(*creature);
    town.walkTo(at.x, at.y - 0.2);
    at = Space::localToWorldObj(*creature);
    terravox::Camera::setTurn(terravox::Math::getAngleBetweenPoints(terravox::You::getWorldPos(), at));
    state.playerAttack();
    ASSERT_TRUE(StateKelvara3D::actorIsDead(*creature));
    // The knock-back, then "die" and the death pose.
    town.advance(3.5);
    const auto place = Space::localToWorldObj(*creature);
    const auto lying = terravox_test::activeClips(*creature);
    EXPECT_NE(std::find(lying.begin(), lying.end(), "dead"), lying.end());

    arriveAt(town, awayX, awayY);
    arriveAt(town, place.x, place.y - 0.8);
    // A minute of the scripts' timers, then frames again, which carry any walk begun meanwhile to where it got.
    pauseFrames(town);
    town.advance(60);
    resumeFrames(town);
    town.advance(0.4);
    const auto now = Space::localToWorldObj(*creature);
    EXPECT_NEAR(now.x, place.x, 1e-6);
    EXPECT_NEAR(now.y, place.y, 1e-6);
    EXPECT_EQ(terravox_test::activeClips(*creature), lying);
  }
  StateKelvara3D::weapon.clear();
  state.setHealth(1.0);
}

}  // namespace
}  // namespace kelvara3d
