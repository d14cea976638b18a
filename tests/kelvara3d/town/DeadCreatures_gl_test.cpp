// Creatures the player kills in the whole town: their bodies stay where they fell, in their death pose, facing as
// they fell and silent, whatever the scripts that answer the player's coming and going (strolls, walks, the dogs'
// habits, the rooms' greetings) do around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/CoastWorld.h"
#include "kelvara3d/town/Town.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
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
    return TownFixture::shared(options);
  }
  // The first living registered character of that name that answers a blow as asked.
  static Pointer living(StateKelvara3D& state, const std::string& name, bool fightsBack) {
    for (const Pointer& npc : state.npcs) {
      if (terravox::Mob::getName(*npc) != name || StateKelvara3D::actorIsDead(*npc)) continue;
      if (terravox::BaseObject::hasCustomTrigger(*npc, "strucktrigger") == fightsBack) return npc;
    }
    return nullptr;
  }
};

// Every character the player can kill, by the name it is registered under: animals and the like, which take the
// blow themselves, and citizens who fight back (registered with a "strucktrigger" answer). A name that a peaceful
// character shares (the market's guard) is told apart by that answer.
struct Killable {
  const char* name;
  bool fightsBack;
};
const std::vector<Killable>& killable() {
  static const std::vector<Killable> rows{
      {"sheep", false},        {"crab", false},         {"wilddog", false},       {"dog", false},
      {"rat", false},          {"cat", false},          {"child", false},         {"guard", false},
      {"sheperd", false},      {"begger", false},       {"oldlady", false},       {"citizen6", true},
      {"drhector", true},      {"shoveler", true},      {"shoveler2", true},      {"citizeniii", true},
      {"sheperd2", true},      {"trixie", true},        {"storemanii", true},     {"smithyii", true},
      {"trixie3", true},       {"fluteresident", true}, {"citizenii", true},      {"citizen42", true},
      {"citizen22ii", true},   {"homeless", true},      {"citizen62", true},      {"prisoner", true},
      {"prisoner2", true},     {"citizen5", true},      {"leanne", true},         {"jeremy", true},
      {"sarah", true},
  };
  return rows;
}

// Each is struck down with a sword where it stands, after the player's coming has set it going; the player goes
// far away, comes back to where he struck from and stays a minute, while the scripts of the place (a room's
// handler such as the soup kitchen's, the character's own triggers) run around the body. It keeps its place, pose
// and heading, and says nothing.
TEST_F(DeadCreaturesTest, AKilledCreaturesBodyKeepsItsPlacePoseAndHeadingAndSaysNothingWhenThePlayerComesBack) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  StateKelvara3D::weapon = "sword";
  // What the body says, heard beside the fixture's own record, which comes back however the test ends.
  struct Listening {
    decltype(terravox::Mob::said) fixtures = terravox::Mob::said;
    ~Listening() { terravox::Mob::said = fixtures; }
  } listening;
  const terravox::engine::Object3D* body = nullptr;
  std::vector<std::string> spoken;
  terravox::Mob::said = [&](const terravox::engine::Object3D& character, const std::string& text) {
    if (&character == body) spoken.push_back(text);
    if (listening.fixtures) listening.fixtures(character, text);
  };
  for (const Killable& row : killable()) {
    SCOPED_TRACE(row.name);
    state.setHealth(1.0);
    const Pointer creature = living(state, row.name, row.fightsBack);
    ASSERT_TRUE(creature);
    auto at = Space::localToWorldObj(*creature);
    ASSERT_GT(std::hypot(at.x - awayX, at.y - awayY), 100.0);
    arriveAt(town, at.x, at.y - 1);
    at = Space::localToWorldObj(*creature);
    town.walkTo(at.x, at.y - 0.2);
    const auto struckFrom = terravox::You::getWorldPos();
    at = Space::localToWorldObj(*creature);
    terravox::Camera::setTurn(terravox::Math::getAngleBetweenPoints(struckFrom, at));
    state.playerAttack();
    ASSERT_TRUE(StateKelvara3D::actorIsDead(*creature));
    body = creature.get();
    spoken.clear();
    // The knock-back, then "die" and the death pose.
    town.advance(3.5);
    const auto place = Space::localToWorldObj(*creature);
    const double heading = Space::getObjTurn(*creature);
    const auto lying = pose(creature);
    EXPECT_NE(std::find(lying.begin(), lying.end(), "dead"), lying.end());

    arriveAt(town, awayX, awayY);
    arriveAt(town, struckFrom.x, struckFrom.y);
    // A minute of the scripts' timers, then frames again, which carry any walk or turn begun meanwhile to where it
    // got and show any line that came due.
    pauseFrames(town);
    town.advance(60);
    resumeFrames(town);
    town.advance(0.4);
    const auto now = Space::localToWorldObj(*creature);
    EXPECT_NEAR(now.x, place.x, 1e-6);
    EXPECT_NEAR(now.y, place.y, 1e-6);
    EXPECT_NEAR(Space::getObjTurn(*creature), heading, 1e-6);
    EXPECT_EQ(pose(creature), lying);
    EXPECT_EQ(spoken, std::vector<std::string>{});
    // Nor is a line waiting to be shown.
    for (const char* due : {terravox::ObjectExtra::nextSpeech, terravox::ObjectExtra::nextChatter}) {
      EXPECT_EQ(terravox::ObjectExtra::getNumber(*creature, due).value_or(-1), -1) << due;
    }
    ASSERT_GT(state.health, 0) << "the player was killed meanwhile";
  }
  StateKelvara3D::weapon.clear();
  state.setHealth(1.0);
}

}  // namespace
}  // namespace kelvara3d
