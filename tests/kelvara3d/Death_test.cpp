// The player's death and the flight to the chapel, prison, and the ending cut-scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using kelvara3d_test::CombatWorld;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

class DeathTest : public CombatWorld {
 protected:
  // Moves time on in frames of 40 ms, running the lerps as the frame loop does.
  void frames(int64_t milliseconds) {
    // Time advances in 40 ms steps and the last step takes only the remainder, so 100 ms runs as
    // 40, 40 and 20. `Space::update` runs after each step, so the lerps advance as they would
    // frame by frame.
    for (int64_t t = 0; t < milliseconds; t += 40) {
      advance(std::min<int64_t>(40, milliseconds - t));
      terravox::Space::update();
    }
  }
  // This is the distance on the ground plane; height is left out.
  double distanceTo(const Pointer& object, double x, double y) {
    const auto p = worldOf(object);
    return std::hypot(p.x - x, p.y - y);
  }
};

// Dying immediately freezes the player, clears the weapon icon and plays the death sound once. The
// blackout then holds exactly over [2000, 3000) ms.
TEST_F(DeathTest, BlackoutOnlyBetweenTwoAndThreeSecondsAfterDeath) {
  state().youDie();
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_EQ(state().weaponIcon, "");
  EXPECT_EQ(playCount("sounds/die.mp3"), 1);
  advance(1'999);
  EXPECT_FALSE(state().blackout);
  advance(1);
  EXPECT_TRUE(state().blackout);
  advance(999);
  EXPECT_TRUE(state().blackout);
  advance(1);
  EXPECT_FALSE(state().blackout);
}

TEST_F(DeathTest, DeathByBlowsEndsAboveTheChapelAfterFortyFiveSecondsFacingNorth) {
  stand(20, 30);
  // The camera is turned to 120 first, so the 0 checked at the end can only come from the death
  // sequence.
  terravox::Camera::setTurn(120);
  state().weaponIcon = "icons/fist.png";
  // A non-empty weapon and icon are set first, so clearing them is observable.
  StateKelvara3D::weapon = "sword";
  state().youDie();
  state().endo(10);
  // Together with the 40 ms below, this brings the button to exactly 45 000 ms after `endo(10)`.
  frames(44'960);
  EXPECT_FALSE(state().showResurrection);
  frames(40);
  EXPECT_TRUE(state().showResurrection);
  EXPECT_EQ(state().weaponIcon, "") << "the attack button is hidden";
  EXPECT_EQ(StateKelvara3D::weapon, "");
  EXPECT_LT(distanceTo(state().camera, 374.846, 272.103), 1);
  frames(1'000);
  EXPECT_NEAR(terravox::Camera::turn, 0, 1e-9);
}

TEST_F(DeathTest, AKnockOutShowsTheResurrectionButtonAfterThirtyFiveSeconds) {
  state().youDie();
  // Called without an argument, `endo` shows the resurrection button after 35 s instead of 45 s.
  state().endo();
  advance(34'999);
  EXPECT_FALSE(state().showResurrection);
  advance(1);
  EXPECT_TRUE(state().showResurrection);
}

TEST_F(DeathTest, PrisonLeadsThroughTheWayPointsAndEndsWithRestart) {
  state().guard2 = human("knight");
  state().toPrison();
  frames(4'000);
  EXPECT_LT(distanceTo(state().guard2, 364.02, 276.71), 0.05) << "at the prison door";
  EXPECT_LT(distanceTo(state().camera, 364.02, 276.71), 0.05);

  // At 0.52 a second the first way-point, 3.907 from the door, is reached 7.513 s into the walk.
  frames(7'520);
  EXPECT_LT(distanceTo(state().guard2, 364.38, 280.6), 0.03);
  // Half a second behind the guard the camera stands where the guard stood.
  const auto guardEarlier = worldOf(state().guard2);
  frames(520);
  EXPECT_LT(distanceTo(state().camera, guardEarlier.x, guardEarlier.y), 0.05);

  // By this point 4000 + 7520 + 520 = 12 040 ms have passed. This call stops at 19 999 ms, so the
  // guard's first line is seen only in the frame that reaches 20 000 ms.
  frames(19'999 - 12'040);
  EXPECT_FALSE(terravox::Mob::nextSpeech());
  frames(40);
  const auto first = terravox::Mob::nextSpeech();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->chatter, "Why do you hit innocent people?");

  // By this point 20 039 ms have passed. The walk is brought to 42 960 ms, and the restart flag is
  // checked in the frame that follows.
  frames(42'960 - 20'039);
  EXPECT_FALSE(state().restart);
  EXPECT_LT(distanceTo(state().guard2, 367.44, 279.55), 0.05) << "the walk ended at the last way-point";
  frames(40);
  EXPECT_TRUE(state().restart);
  // Two more seconds let the camera's lerp settle in the cell.
  frames(2'000);
  EXPECT_LT(distanceTo(state().camera, 368.88, 279.96), 0.05) << "resting in the cell";
}

TEST_F(DeathTest, TheEndingRunsOnceAndGivesTheAttackBackAfterFortyOneSeconds) {
  state().amon = humanGroup("armourer");
  state().trixie = humanGroup("trixie");
  state().jobknight = humanGroup("knight");
  state().horse = std::dynamic_pointer_cast<terravox::engine::Group>(animal("horse", 0.014));
  state().scene->remove(state().horse);
  // Indoors the horse is refused, and the knight still turns to where the horse stands and points.
  auto room = std::make_shared<terravox::engine::Object3D>();
  room->extra[terravox::ObjectExtra::indoors] = true;
  terravox::You::room = room;

  // The two calls are 5 s apart. `donequest` becomes true 15 s after the first call, and only the
  // one cut-scene runs.
  state().foundTraitor();
  advance(5'000);
  state().foundTraitor();
  advance(9'999);
  EXPECT_FALSE(state().donequest);
  EXPECT_FALSE(saved("donequest"));
  advance(1);
  EXPECT_TRUE(state().donequest);
  // The flag is also written to the key-value store under "donequest".
  EXPECT_EQ(saved("donequest"), platform::KeyValueStore::StoredValue(true));
  EXPECT_FALSE(state().canAttack);
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_TRUE(terravox::You::immobileturn);
  EXPECT_EQ(toasts.texts(), std::vector<std::string>{"Unfortunately you cannot call your horse while indoors"});
  EXPECT_EQ(state().horse->parent(), nullptr);

  // At 27 000 ms the clap has played once, even though two calls asked for the ending.
  advance(12'000);
  EXPECT_EQ(playCount("sounds/clap.mp3"), 1) << "one cut-scene, however often it was asked for";
  advance(26'000);
  EXPECT_TRUE(playing(state().jobknight, "point"));
  // The knight is pointing at this moment, and `playerAttack` is ignored: no punch is played.
  state().playerAttack();
  EXPECT_EQ(playCount("sounds/punch.mp3"), 0) << "no attack during the cut-scene";
  advance(2'999);
  EXPECT_FALSE(state().canAttack);
  advance(1);
  // Attack comes back at 56 000 ms, which is 41 000 ms after `donequest` (12 000 + 26 000 + 3000).
  EXPECT_TRUE(state().canAttack);
  EXPECT_FALSE(terravox::You::immobile);
  EXPECT_FALSE(terravox::You::immobileturn);
  EXPECT_EQ(playCount("sounds/cheer.mp3"), 1);

  // Once the ending has finished, a further call starts nothing within a minute.
  state().foundTraitor();
  advance(60'000);
  EXPECT_EQ(playCount("sounds/clap.mp3"), 1) << "after the ending nothing starts again";
}

TEST_F(DeathTest, AnEndingWhoseWaitTheCloseCancelledCanStartAgain) {
  state().foundTraitor();
  // Cancelling every plain delay drops the pending wait. A later call must then be able to start
  // the whole wait again rather than be taken for an ending already under way.
  terravox::PlainDelays::cancelAll();
  advance(15'000);
  EXPECT_FALSE(state().donequest);
  state().foundTraitor();
  advance(15'000);
  EXPECT_TRUE(state().donequest);
}

}  // namespace
}  // namespace kelvara3d
