// Creatures the player kills in the whole town: their bodies stay where they fell, in their death pose, facing as
// they fell and silent, whatever the scripts that answer the player's coming and going (strolls, walks, the dogs'
// habits, the rooms' greetings) do around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/CoastWorld.h"
#include "kelvara3d/town/Town.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/engine/math/Vector3.h"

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

// The clips the actor plays now, by name.
std::vector<std::string> pose(const Pointer& actor) {
  std::vector<std::string> names;
  const auto mixer = terravox::Actor::getActorMixer(*actor);
  const auto clips = terravox::Actor::getAnimations(*actor);
  if (!mixer || !clips) return names;
  for (const auto& clip : clips->clips) {
    if (mixer->isActiveAction(*mixer->clipAction(clip))) names.push_back(clip->name);
  }
  return names;
}

class DeadCreaturesTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  static TownFixture& town() {
    TownFixture::Options options;
    options.districts = Town::districts().size();
    options.sounds = coast_test::coastSounds();
    options.store = {{"journalist2newsroomseen", true}, {"journalist2beachseen", true}};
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

// Every character the player can kill, by the name it is registered under, in groups struck down one after
// another before any is visited again: a digger's death sets the next digger on the player, who would die of his
// blows in the minute beside the body. Simon and the bandit fall only to blows struck while the other is near, so
// the spy hunt is at the stage where Simon stands by the bandit; killing both ends the hunt, so they come last.
const std::vector<std::vector<std::string>>& killable() {
  static const std::vector<std::vector<std::string>> groups{
      {"sheep"},     {"crab"},          {"wilddog"},   {"dog"},         {"rat"},
      {"cat"},       {"child"},         {"begger"},    {"oldlady"},     {"citizen6"},
      {"drhector"},  {"shoveler", "shoveler2", "citizeniii"},           {"sheperd2"},
      {"trixie"},    {"storemanii"},    {"smithyii"},  {"trixie3"},     {"fluteresident"},
      {"citizenii"}, {"citizen42"},     {"citizen22ii"}, {"homeless"},  {"citizen62"},
      {"prisoner"},  {"prisoner2"},     {"citizen5"},  {"leanne"},      {"jeremy"},
      {"sarah"},     {"Simon"},         {"bandit"},
  };
  return groups;
}

// A creature struck down: where the player struck from, and where, how and facing where its body lay once fallen.
struct Body {
  std::string name;
  Pointer creature;
  terravox::engine::Vector3 struckFrom;
  terravox::engine::Vector3 place;
  double heading = 0;
  std::vector<std::string> lying;
};

// Each is struck down with a sword where it stands, after the player's coming has set it going; the player goes
// far away, comes back to where he struck from and stays a minute, while the scripts of the place (a room's
// handler such as the soup kitchen's, the character's own triggers) run around the body. It keeps its place, pose
// and heading, and says nothing.
TEST_F(DeadCreaturesTest, AKilledCreaturesBodyKeepsItsPlacePoseAndHeadingAndSaysNothingWhenThePlayerComesBack) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  StateKelvara3D::weapon = "sword";
  // What the bodies say, heard beside the fixture's own record, which comes back however the test ends.
  struct Listening {
    decltype(terravox::Mob::said) fixtures = terravox::Mob::said;
    ~Listening() { terravox::Mob::said = fixtures; }
  } listening;
  std::map<const terravox::engine::Object3D*, std::vector<std::string>> spoken;
  terravox::Mob::said = [&](const terravox::engine::Object3D& character, const std::string& text) {
    spoken[&character].push_back(text);
    if (listening.fixtures) listening.fixtures(character, text);
  };
  const auto strikeDown = [&](const std::string& name, Body& body) {
    state.setHealth(1.0);
    body.name = name;
    body.creature = living(state, name);
    ASSERT_TRUE(body.creature);
    const Pointer& creature = body.creature;
    auto at = Space::localToWorldObj(*creature);
    ASSERT_GT(std::hypot(at.x - awayX, at.y - awayY), 100.0);
    arriveAt(town, at.x, at.y - 1);
    at = Space::localToWorldObj(*creature);
    town.walkTo(at.x, at.y - 0.2);
    body.struckFrom = terravox::You::getWorldPos();
    at = Space::localToWorldObj(*creature);
    terravox::Camera::setTurn(terravox::Math::getAngleBetweenPoints(body.struckFrom, at));
    state.playerAttack();
    ASSERT_TRUE(StateKelvara3D::actorIsDead(*creature));
    spoken.erase(creature.get());
    // The knock-back, then "die" and the death pose.
    town.advance(3.5);
    body.place = Space::localToWorldObj(*creature);
    body.heading = Space::getObjTurn(*creature);
    body.lying = pose(creature);
    EXPECT_NE(std::find(body.lying.begin(), body.lying.end(), "dead"), body.lying.end());
  };
  for (const auto& group : killable()) {
    std::vector<Body> bodies(group.size());
    for (size_t i = 0; i < group.size(); ++i) {
      SCOPED_TRACE(group[i]);
      strikeDown(group[i], bodies[i]);
      if (HasFatalFailure()) return;
    }
    for (const Body& body : bodies) {
      SCOPED_TRACE(body.name);
      state.setHealth(1.0);
      arriveAt(town, awayX, awayY);
      arriveAt(town, body.struckFrom.x, body.struckFrom.y);
      // A minute of the scripts' timers, then frames again, which carry any walk or turn begun meanwhile to where
      // it got and show any line that came due.
      pauseFrames(town);
      town.advance(60);
      resumeFrames(town);
      town.advance(0.4);
      const auto now = Space::localToWorldObj(*body.creature);
      EXPECT_NEAR(now.x, body.place.x, 1e-6);
      EXPECT_NEAR(now.y, body.place.y, 1e-6);
      EXPECT_NEAR(Space::getObjTurn(*body.creature), body.heading, 1e-6);
      EXPECT_EQ(pose(body.creature), body.lying);
      EXPECT_EQ(spoken[body.creature.get()], std::vector<std::string>{});
      // Nor is a line waiting to be shown.
      for (const char* due : {terravox::ObjectExtra::nextSpeech, terravox::ObjectExtra::nextChatter}) {
        EXPECT_EQ(terravox::ObjectExtra::getNumber(*body.creature, due).value_or(-1), -1) << due;
      }
      ASSERT_GT(state.health, 0) << "the player was killed meanwhile";
    }
  }
  StateKelvara3D::weapon.clear();
  state.setHealth(1.0);
}

}  // namespace
}  // namespace kelvara3d
