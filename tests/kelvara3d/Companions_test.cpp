// The own horse and Amon the guide, and the place tests the guide chooses his lines by.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "terravox/BaseObject.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using kelvara3d_test::CombatWorld;
using terravox::BaseObject;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// The fixture adds two helpers to the combat world: one makes the player's current room an indoor
// one, and one collects the guide's speech lines with the time each one came due.
class CompanionsTest : public CombatWorld {
 protected:
  void goIndoors() {
    // The fixture keeps its own reference to the room in `room`, so the room stays alive while it
    // is the player's current room.
    room = std::make_shared<terravox::engine::Object3D>();
    room->extra[terravox::ObjectExtra::indoors] = true;
    terravox::You::room = room;
  }
  // The speech lines that come due over `seconds`, asked for every 100 ms.
  std::vector<std::pair<int64_t, std::string>> spoken(int64_t fromMilliseconds, int64_t seconds) {
    // Each 100 ms step first drains every line already due, then moves the clock on. A line is
    // therefore stamped with the start of the step in which it became due, plus
    // `fromMilliseconds`. A line due at exactly 5000 ms is read at t = 5000, after the step from
    // 4900 has run.
    std::vector<std::pair<int64_t, std::string>> lines;
    // There are seconds × 10 steps. For example, `spoken(0, 20)` polls 200 times and moves the
    // clock 20 000 ms.
    for (int64_t t = 0; t < seconds * 1000; t += 100) {
      while (auto line = terravox::Mob::nextSpeech()) lines.emplace_back(fromMilliseconds + t, line->chatter);
      advance(100);
    }
    return lines;
  }
  Pointer room;
};

TEST_F(CompanionsTest, PlaceTests) {
  struct Case {
    double x, y;
    bool acropolis, town, terrain;
  };
  // The place flags are not exclusive. (430, 270) counts as both acropolis and terrain, while
  // (420, 270) counts as acropolis only. (380, 250) is the town, and several points count as none
  // of the three.
  const std::vector<Case> cases{
      {430, 270, true, false, true},   {420, 270, true, false, false},  {380, 250, false, true, false},
      {404, 260, false, false, false}, {357, 195, false, false, false}, {425, 311, false, false, false},
      {300, 400, false, false, true},  {390, 312, false, false, true},  {356, 250, false, false, true},
      {426, 250, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    stand(c.x, c.y);
    EXPECT_EQ(state().isAcropolis(), c.acropolis);
    EXPECT_EQ(state().isMarenta(), c.town);
    EXPECT_EQ(state().isTerrain(), c.terrain);
    // At the height `stand` gives by default, none of these points is under the sea.
    EXPECT_FALSE(state().underSea());
  }
  // This is the same countryside point as above; only the height, now below zero, differs, and
  // that alone makes `underSea` true.
  stand(300, 400, -0.5);
  EXPECT_TRUE(state().underSea());
}

TEST_F(CompanionsTest, TheHorseIsRefusedUnderwaterThenSailingThenIndoors) {
  // The horse is taken out of the scene, so a null parent afterwards shows that no call brought it
  // back.
  state().horse = std::dynamic_pointer_cast<terravox::engine::Group>(animal("horse", 0.014));
  state().scene->remove(state().horse);
  goIndoors();
  state().sailing = true;
  stand(0, 0, -1);
  // Here the player is underwater, sailing and indoors all at once, and only the underwater
  // refusal is shown. The checks are made underwater first, then sailing, then indoors. Each call
  // that follows removes one condition, so each refusal appears once, in that order.
  state().callHorse();
  stand(0, 0);
  state().callHorse();
  state().sailing = false;
  state().callHorse();
  EXPECT_EQ(toasts.texts(), (std::vector<std::string>{"Unfortunately you cannot call your horse while underwater",
                                                      "Unfortunately you cannot call your horse while sailing a boat",
                                                      "Unfortunately you cannot call your horse while indoors"}));
  EXPECT_EQ(state().horse->parent(), nullptr);
}

TEST_F(CompanionsTest, TheHorseComesIsMountedOncePerEntryAndReusesItsHoofBeats) {
  state().horse = std::dynamic_pointer_cast<terravox::engine::Group>(animal("horse", 0.014));
  state().scene->remove(state().horse);
  // Five calls in a row must still lead to a single horse arrival and a single mount.
  for (int call = 0; call < 5; ++call) state().callHorse();
  EXPECT_EQ(state().horse->parent(), state().scene.get());
  // The mount trigger is absent at 2999 ms and present at 3000 ms.
  advance(2'999);
  EXPECT_FALSE(BaseObject::getDistanceTrigger(*state().horse)) << "the mount trigger is armed at 3 s";
  advance(1);
  const auto trigger = BaseObject::getDistanceTrigger(*state().horse);
  ASSERT_TRUE(trigger);
  // The trigger's `ndist` radius is 0.5.
  EXPECT_EQ(trigger->ndist, 0.5);

  // `false` is passed here as the leave case, and the test expects it to change nothing.
  trigger->trigger(false);
  EXPECT_FALSE(state().riding) << "leaving does nothing";
  trigger->trigger(true);
  EXPECT_TRUE(state().riding);
  // Riding sets the player's speed to 25.
  EXPECT_EQ(terravox::You::speed, 25);
  EXPECT_EQ(playCount("sounds/horse.mp3"), 1) << "five calls, one mount";
  const auto hoofBeats = state().horseridingclop;
  ASSERT_TRUE(hoofBeats);
  // The hoof-beat player has not yet been resumed at the moment of mounting. The first resume,
  // with the clop sound, is seen 2000 ms later.
  EXPECT_EQ(terravox_test::RecordingAudio::of(hoofBeats).resumes, 0);
  advance(2'000);
  EXPECT_EQ(terravox_test::RecordingAudio::of(hoofBeats).source, "sounds/horseclop.mp3");
  EXPECT_EQ(terravox_test::RecordingAudio::of(hoofBeats).resumes, 1);

  // Clearing `riding` by hand and firing the same trigger again tests a second mount without
  // another `callHorse`.
  state().riding = false;
  trigger->trigger(true);
  advance(2'000);
  EXPECT_TRUE(state().riding);
  EXPECT_EQ(state().horseridingclop, hoofBeats) << "the same hoof-beat player at every mount";
  // The second mount resumes the player it kept, so the count reaches 2 rather than starting a new
  // player at 1.
  EXPECT_EQ(terravox_test::RecordingAudio::of(hoofBeats).resumes, 2);
}

// A parameter names the case, which also becomes the test's suffix. It gives where the player
// stands, whether a shop room supplies the lines, and the lines the guide should say, in order.
struct GuidePlace {
  std::string name;
  double x, y;
  bool inShop;
  std::vector<std::string> lines;
};

class GuideTest : public CompanionsTest, public ::testing::WithParamInterface<GuidePlace> {};

TEST_P(GuideTest, RecitesThePlacesLinesFromFiveSecondsAfterTheWhistleFiveSecondsApart) {
  const GuidePlace& place = GetParam();
  state().amon = humanGroup("armourer");
  stand(place.x, place.y);
  // Amon is placed 10 units east of the player, far enough for the guide to come and speak. The
  // last test shows that at 0.5 units he does not speak.
  terravox::Space::worldToLocalSurfaceObj(state().amon, place.x + 10, place.y, 0);
  // ArmourShop stands on the same town point (380, 250) as the Town case. The room's "guide" list
  // is therefore what makes the shop's lines win over the town's.
  if (place.inShop) {
    room = std::make_shared<terravox::engine::Object3D>();
    room->extra["guide"] = platform::ValueList{"This place specializes in armour.", "You can buy armour here",
                                               "and get good prices when you sell"};
    terravox::You::room = room;
  }
  state().callGuide();
  EXPECT_EQ(playCount("sounds/whistle.mp3"), 1);
  // The window is the 5 s wait, plus 5 s per line, plus 10 s of slack, so any extra line would be
  // caught. For Town this is 5 + 35 + 10 = 50 s.
  const auto lines = spoken(0, 5 + 5 * static_cast<int64_t>(place.lines.size()) + 10);
  ASSERT_EQ(lines.size(), place.lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // Line i comes due at 5000 + 5000·i ms. Town's seventh line, for example, comes at 35 000 ms.
    EXPECT_EQ(lines[i].first, 5'000 + 5'000 * static_cast<int64_t>(i));
    EXPECT_EQ(lines[i].second, place.lines[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, GuideTest,
    ::testing::Values(GuidePlace{"ArmourShop",
                                 380,
                                 250,
                                 true,
                                 {"This place specializes in armour.", "You can buy armour here",
                                  "and get good prices when you sell"}},
                      GuidePlace{"Town",
                                 380,
                                 250,
                                 false,
                                 {"We're in the town of Marenta", "It has traditionally", "been a fishing village.",
                                  "It was founded by the Dorians around 3000BC.",
                                  "Marenta is famous for its temple of Athena Marentia",
                                  "which you can see high up in the east.", "Why not explore it?"}},
                      GuidePlace{"Acropolis",
                                 430,
                                 270,
                                 false,
                                 {"We're at the Acropolis. ", "Its been a natural fortress used by",
                                  "the Greeks, Romans & now the Knights.", "Around 300BC the temple Athena Marentia",
                                  "complex was built.", "Its dedicated to the goddess Athena.",
                                  "Additions to the Acropolis have been made", "by the Romans & quite recently the",
                                  "Knights Hospitaller, setting up their", "head quarters in the church of St John."}},
                      GuidePlace{"Countryside",
                                 300,
                                 400,
                                 false,
                                 {"We are outside of the town of Marenta", "We are on the island of Kelvara.",
                                  "and are 40km south of the ", "town of Kelvara", "During summer it can get",
                                  "really hot out here"}},
                      GuidePlace{"Elsewhere", 410, 300, false, {"Sorry, I don't have much information on this place"}}),
    [](const ::testing::TestParamInfo<GuidePlace>& info) { return info.param.name; });

TEST_F(CompanionsTest, TheGuideNearByOnlyHearsTheWhistleAndCannotComeOnTheSeaOrUnderIt) {
  state().amon = humanGroup("armourer");
  // Amon stands 0.5 units from the player at the origin.
  terravox::Space::worldToLocalSurfaceObj(state().amon, 0, 0.5, 0);
  state().callGuide();
  EXPECT_EQ(playCount("sounds/whistle.mp3"), 1);
  EXPECT_TRUE(spoken(0, 20).empty());
  // Amon has not moved: his world y is still 0.5.
  EXPECT_NEAR(worldOf(state().amon).y, 0.5, 1e-9);

  state().sailing = true;
  state().callGuide();
  state().sailing = false;
  stand(0, 0, -1);
  state().callGuide();
  // Neither refusal whistles, so the count is still the one whistle from the first call.
  EXPECT_EQ(playCount("sounds/whistle.mp3"), 1);
  EXPECT_EQ(toasts.texts(), (std::vector<std::string>{"Amon the guide isn't able to walk on water",
                                                      "Amon can't find you when your underwater"}));
}

}  // namespace
}  // namespace kelvara3d
