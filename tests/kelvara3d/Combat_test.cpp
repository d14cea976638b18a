// Strikable characters and the player's attack: the victim search, health and death by fists and sword, the
// citizens' answer to a blow, characters' attacks on the player, and a death that happens once with a takeable
// body.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "kelvara3d/InventoryButton.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/CustomTrigger.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d {
namespace {

using kelvara3d_test::CombatWorld;
using terravox::BaseObject;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// The targets are bare Object3D nodes rather than loaded actors, placed relative to the player and
// marked dead through extra["dead"].
class CombatTest : public CombatWorld {
 protected:
  Pointer target(double distance, double degrees, bool dead = false) {
    auto npc = std::make_shared<terravox::engine::Object3D>();
    state().scene->add(npc);
    placeAhead(npc, distance, degrees);
    if (dead) npc->extra["dead"] = true;
    return npc;
  }
  // Counts any health below 1.0 as a hit, so a fresh target has to read 1.0, as the crab's first
  // health does.
  static bool struck(const Pointer& npc) { return StateKelvara3D::getActorHealth(*npc) < 1.0; }
};

TEST_F(CombatTest, TheNearestLivingCharacterInReachInFrontTakesTheBlow) {
  struct Target {
    double distance;
    double degrees;
    bool dead;
  };
  struct Case {
    std::string name;
    std::vector<Target> targets;
    int victim;  // index into targets, -1 for none
  };
  // The cases bracket the reach and the angle: 0.6 straight ahead is hit but 0.71 is not, and the
  // allowed angle shrinks with distance, so 25 degrees passes at 0.45 while 20 degrees fails at
  // 0.6.
  const std::vector<Case> cases{
      {"0.6 straight ahead", {{0.6, 0, false}}, 0},
      {"0.6 at 20 degrees", {{0.6, 20, false}}, -1},
      {"0.45 at 25 degrees", {{0.45, 25, false}}, 0},
      {"0.45 at 25 degrees to the left", {{0.45, -25, false}}, 0},
      {"0.69 at 14 degrees", {{0.69, 14, false}}, 0},
      {"0.71 straight ahead", {{0.71, 0, false}}, -1},
      {"0.4 behind", {{0.4, 180, false}}, -1},
      {"nearer registered first", {{0.4, 0, false}, {0.6, 0, false}}, 0},
      {"nearer registered last", {{0.6, 0, false}, {0.4, 0, false}}, 1},
      {"a dead one in front of a living one", {{0.3, 0, true}, {0.6, 5, false}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the registered characters, so a target from an earlier case is not among the
    // candidates.
    state().npcs.clear();
    std::vector<Pointer> placed;
    for (const Target& t : c.targets) {
      placed.push_back(target(t.distance, t.degrees, t.dead));
      state().addnpc(placed.back(), "", false);
    }
    // The chosen victim is checked before the attack, and then the attack has to strike exactly
    // that one.
    EXPECT_EQ(state().blowTarget(), c.victim < 0 ? nullptr : placed[static_cast<size_t>(c.victim)]);
    state().playerAttack();
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(struck(placed[i]), static_cast<int>(i) == c.victim) << "target " << i;
    }
  }
}

TEST_F(CombatTest, ACrabDiesOnTheThirdFistBlowAndOnTheFirstSwordBlow) {
  const Pointer crab = animal("crab", 0.01);
  state().addnpc(crab, "crab", true);
  placeAhead(crab, 0.3, 0);
  std::vector<double> healths;
  for (int blow = 0; blow < 3; ++blow) {
    healths.push_back(StateKelvara3D::getActorHealth(*crab));
    EXPECT_FALSE(StateKelvara3D::actorIsDead(*crab)) << "before blow " << blow;
    state().playerAttack();
    advance(300);  // the knock-back and its return
  }
  ASSERT_EQ(healths.size(), 3u);
  EXPECT_DOUBLE_EQ(healths[0], 1.0);
  EXPECT_NEAR(healths[1], 0.66, 1e-12);
  EXPECT_NEAR(healths[2], 0.32, 1e-12);
  EXPECT_TRUE(StateKelvara3D::actorIsDead(*crab));
  EXPECT_EQ(StateKelvara3D::getActorHealth(*crab), 0.0);

  const Pointer second = animal("crab", 0.01);
  // Only the fresh crab is registered, so the dead one cannot take the sword blow.
  state().npcs = {second};
  placeAhead(second, 0.3, 0);
  StateKelvara3D::weapon = "sword";
  state().playerAttack();
  EXPECT_TRUE(StateKelvara3D::actorIsDead(*second));
}

TEST_F(CombatTest, TheSwingIsASlashWithFistsAndTheButtonDoesNothingWhileAttackIsOff) {
  state().me = human("armourer");
  const Pointer npc = target(0.4, 0);
  state().addnpc(npc, "", false);

  // With attacking off, the button gives no slash clip, no damage and no sound at all.
  state().canAttack = false;
  state().playerAttack();
  EXPECT_FALSE(playing(state().me, "slash"));
  EXPECT_FALSE(struck(npc));
  EXPECT_TRUE(played().empty());

  state().canAttack = true;
  state().playerAttack();
  EXPECT_TRUE(playing(state().me, "slash"));
  EXPECT_TRUE(struck(npc));
  // A fist blow plays the punch sound first and then the victim's struck sound.
  EXPECT_EQ(played(), (std::vector<std::string>{"sounds/punch.mp3", "sounds/struck.mp3"}));

  StateKelvara3D::weapon = "dagger";
  // Two units is beyond the 0.71 reach, so the weapon's slash sound plays without a victim.
  placeAhead(npc, 2, 0);
  state().playerAttack();
  EXPECT_EQ(playCount("sounds/slash.mp3"), 1) << "a weapon's swing, even with nothing in reach";
}

struct KnockOut {
  double random;
  double health;
  bool resurrection;
  bool prison;
};

class PeacefulCitizenTest : public CombatTest, public ::testing::WithParamInterface<KnockOut> {};

TEST_P(PeacefulCitizenTest, StruckOnceKnocksThePlayerOutOrSendsHimToPrison) {
  const KnockOut& c = GetParam();
  state().guard2 = human("knight");
  const Pointer citizen = human("citizen");
  state().addcitizennpc(citizen, "citizen", false);
  placeAhead(citizen, 0.4, 0);
  // Only the first script random is c.random; the other 99 are 0.5.
  std::vector<double> randoms(100, 0.5);
  randoms.front() = c.random;
  page.world.scriptRandoms(randoms);
  state().playerAttack();
  EXPECT_EQ(state().health, c.health);
  EXPECT_EQ(saved("health"), platform::KeyValueStore::StoredValue(c.health));
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_FALSE(StateKelvara3D::actorIsDead(*citizen));
  // 45 s covers the 10 s wait and the 35 s flight that end in the resurrection screen.
  advance(45'000);
  EXPECT_EQ(state().showResurrection, c.resurrection);
  EXPECT_EQ(state().restart, c.prison);
}

INSTANTIATE_TEST_SUITE_P(EqualChance, PeacefulCitizenTest,
                         ::testing::Values(KnockOut{0.5, 0.0, true, false}, KnockOut{0.49, 0.5, false, true}));

TEST_F(CombatTest, AnAttackerStrikesEveryFiveSecondsFollowsThePlayerAndKillsHimOnce) {
  const Pointer attacker = target(0.4, 0);
  state().addnpc(attacker, "", false);
  state().actorAttack(attacker);
  state().actorAttack(attacker);
  EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*attacker));
  int periodic = 0;
  for (const auto& timer : BaseObject::getTimers(*attacker)) periodic += timer->isPeriodic() ? 1 : 0;
  EXPECT_EQ(periodic, 1) << "a second call starts no second timer";

  // The first blow falls at exactly 5000 ms: at 4999 the health is still 1.0, and one more
  // millisecond takes off 0.2.
  advance(4'999);
  EXPECT_EQ(state().health, 1.0);
  advance(1);
  EXPECT_NEAR(state().health, 0.8, 1e-12);

  // Out of reach the attacker walks up instead of striking.
  stand(0, -3);
  advance(5'000);
  EXPECT_NEAR(state().health, 0.8, 1e-12);
  EXPECT_GT(terravox::Space::lerpObjects().size(), 0u);

  stand(0, 0);
  placeAhead(attacker, 0.4, 0);
  // A blow of 0.2 on 0.1 health stops at 0.0, shows the death toast once and ends the attack.
  state().health = 0.1;
  advance(5'000);
  EXPECT_EQ(state().health, 0.0);
  EXPECT_EQ(toasts.texts(), std::vector<std::string>{"Your life force drifts away from you..."});
  EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*attacker));
  advance(44'999);
  EXPECT_FALSE(state().showResurrection);
  advance(1);
  EXPECT_TRUE(state().showResurrection) << "the flight starts 10 s after the death and takes 35 s";
}

TEST_F(CombatTest, FiveBlowsOfAFifthKillThePlayerFromFullHealth) {
  const Pointer attacker = target(0.4, 0);
  state().addnpc(attacker, "", false);
  state().actorAttack(attacker);
  // Four ticks leave 1.0 - 4 × 0.2 = 0.2 with no toast, and the fifth tick kills.
  advance(4 * 5'000);
  EXPECT_NEAR(state().health, 0.2, 1e-12);
  EXPECT_TRUE(toasts.texts().empty());
  advance(5'000);
  EXPECT_EQ(state().health, 0.0);
  EXPECT_EQ(toasts.texts(), std::vector<std::string>{"Your life force drifts away from you..."});
  EXPECT_FALSE(StateKelvara3D::actorIsAttacking(*attacker));
}

TEST_F(CombatTest, ACharacterAtFullHealthDiesOnTheBlowsThatSumToOne) {
  struct Case {
    const char* name;
    std::vector<double> blows;
  };
  const std::vector<Case> cases{
      {"five of 0.2", {0.2, 0.2, 0.2, 0.2, 0.2}},
      {"ten of 0.1", std::vector<double>(10, 0.1)},
      {"0.7 then 0.3", {0.7, 0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain node with no health set reads full health, 1.0.
    terravox::engine::Object3D npc;
    for (size_t i = 0; i < c.blows.size(); ++i) {
      StateKelvara3D::setActorHealth(npc, StateKelvara3D::getActorHealth(npc) - c.blows[i]);
      const bool last = i + 1 == c.blows.size();
      // Subtracting 0.1 ten times in doubles need not land on exactly 0, yet health has to reach
      // <= 0 only on the last blow and then read exactly 0.0.
      EXPECT_EQ(StateKelvara3D::getActorHealth(npc) <= 0, last) << "after blow " << i + 1;
    }
    EXPECT_EQ(StateKelvara3D::getActorHealth(npc), 0.0);
  }
}

// Hidden (its own flag or a group it stands in), an attacker within reach strikes no blow, however long; seen again,
// it strikes at its next tick.
TEST_F(CombatTest, AHiddenAttackerNeverStrikes) {
  struct Case {
    const char* name;
    bool groupHidden;
  };
  // One case hides the attacker's own node, the other the group it stands in.
  for (const Case& c : {Case{"hidden itself", false}, Case{"in a hidden group", true}}) {
    SCOPED_TRACE(c.name);
    state().health = 1.0;
    auto group = std::make_shared<terravox::engine::Object3D>();
    state().scene->add(group);
    const Pointer attacker = target(0.4, 0);
    group->add(attacker);
    state().addnpc(attacker, "", false);
    state().actorAttack(attacker);
    Pointer hidden = c.groupHidden ? group : attacker;
    hidden->visible = false;
    // Thirty seconds span six ticks, and none of them strikes while the attacker is hidden.
    advance(30'000);
    EXPECT_EQ(state().health, 1.0);
    EXPECT_TRUE(StateKelvara3D::actorIsAttacking(*attacker)) << "the attack waits";
    hidden->visible = true;
    advance(5'000);
    EXPECT_NEAR(state().health, 0.8, 1e-12);
    // Clears the attacker's timers and drops the group, so the next case starts with no attack
    // running.
    BaseObject::clearAll(*attacker);
    state().scene->remove(group);
  }
}

TEST_F(CombatTest, ArmourSoftensACharactersBlow) {
  struct Case {
    std::vector<std::string> carried;
    double damage;
  };
  // Each armour piece multiplies the 0.2 blow by 0.7: one piece gives 0.14, and helmet plus
  // hauberk give 0.2 × 0.7 × 0.7 = 0.098.
  for (const Case& c :
       {Case{{}, 0.2}, Case{{"hauberk"}, 0.14}, Case{{"helmet", "hauberk"}, 0.098}, Case{{"helmet"}, 0.14}}) {
    SCOPED_TRACE(c.carried.size());
    state().inventoryNames = c.carried;
    EXPECT_NEAR(state().getActorDamage(), c.damage, 1e-12);
  }
}

TEST_F(CombatTest, ACharacterDiesOnceAndACrabsBodyIsTakenAndDropped) {
  state().corpse = std::make_shared<terravox::engine::Object3D>();
  const Pointer crab = animal("crab", 0.01);
  state().addnpc(crab, "crab", true);
  BaseObject::setCustomTrigger(*crab);
  int deaths = 0;
  BaseObject::getCustomTrigger(*crab)->addEventListener("deadtrigger", [&](terravox::engine::Event&) { ++deaths; });

  state().actorDie(crab);
  // A second death call fires no second deadtrigger event.
  state().actorDie(crab);
  EXPECT_EQ(deaths, 1);
  advance(200);
  EXPECT_TRUE(playing(crab, "die"));
  // Moves the actor mixer on by 1.5 s, past the die clip, so the dead clip takes over.
  terravox::Actor::update(1.5);
  EXPECT_TRUE(playing(crab, "dead"));

  // 200 + 2799 = 2999 ms after the death, so the body is not yet takeable; the next millisecond
  // reaches 3 s.
  advance(2'799);
  EXPECT_FALSE(BaseObject::getTouchTrigger(*crab)) << "not takeable before 3 s";
  advance(1);
  ASSERT_TRUE(BaseObject::getTouchTrigger(*crab));
  // Taking the body removes it from the scene and adds a corpse entry of value 0, with no object
  // id, the bag sound and the corpse icon.
  BaseObject::getTouchTrigger(*crab)->triggermenu("Take");
  EXPECT_EQ(crab->parent(), nullptr);
  EXPECT_EQ(state().inventoryNames, std::vector<std::string>{"corpse_crab"});
  EXPECT_EQ(state().inventoryValues, std::vector<double>{0.0});
  EXPECT_EQ(state().inventoryObjectIds, std::vector<std::string>{""});
  EXPECT_EQ(playCount("sounds/bag.mp3"), 1);
  const auto button = state().inventoryButtons.at(0);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->iconpath, "icons/corpse.png");

  const size_t before = state().scene->children().size();
  button->choose("drop");
  ASSERT_EQ(state().scene->children().size(), before + 1);
  const auto dropped = worldOf(state().scene->children().back());
  EXPECT_NEAR(dropped.x, 0, 1e-9);
  // The player stands at the origin facing +y, so the dropped body lands one unit along the
  // heading, at (0, 1).
  EXPECT_NEAR(dropped.y, 1, 1e-9);
  EXPECT_TRUE(state().inventoryNames.empty());
}

}  // namespace
}  // namespace kelvara3d
