// The hired horse's rides on the started page: the saddle's menu at each stop, a ride from the beach to the town
// followed leg by leg to the player stepping off, a ride from the acropolis, a ride command during a ride, and the
// rides after the main quest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BeachStableTests.h"
#include "support/RecordingAudio.h"
#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {
namespace {

using beach_test::endPlays;
using beach_test::playing;
using beach_test::rides;
using beach_test::speech;
using terravox::Space;
using terravox_test::RecordingAudio;
using terravox_test::TownFixture;

constexpr double kHubX = 385.54;
constexpr double kHubY = 279.69;

// One leg of a walk as the console reports it when it starts: its end point and speed.
struct Leg {
  double x = 0;
  double y = 0;
  double z = 0;
  double speed = 0;
};

// The legs started at speed 3 (the ride's), whose end height is `height` (0 the horse, 0.55 the camera).
std::vector<Leg> rideLegs(const std::vector<std::string>& lines, double height) {
  std::vector<Leg> legs;
  for (const auto& line : lines) {
    if (line.rfind("moveto", 0) != 0) continue;
    const auto speedAt = line.find(" s");
    const auto pointAt = line.find(" p");
    if (speedAt == std::string::npos || pointAt == std::string::npos) continue;
    Leg leg;
    std::istringstream(line.substr(speedAt + 2)) >> leg.speed;
    std::istringstream(line.substr(pointAt + 2)) >> leg.x >> leg.y >> leg.z;
    if (leg.speed == 3 && std::abs(leg.z - height) < 1e-9) legs.push_back(leg);
  }
  return legs;
}

size_t hubsInARow(const std::vector<Leg>& legs) {
  size_t found = 0;
  for (size_t i = 1; i < legs.size(); ++i) {
    const bool hub = legs[i].x == kHubX && legs[i].y == kHubY;
    const bool before = legs[i - 1].x == kHubX && legs[i - 1].y == kHubY;
    if (hub && before) ++found;
  }
  return found;
}

TownFixture::Options rideWorld() {
  TownFixture::Options options;
  options.districts = 1;
  options.sounds = {{"sounds/horseclop.mp3", 2000},
                    {"sounds/horse.mp3", 1000},
                    {"sounds/fart2.mp3", 1000},
                    {"sounds/fart.wav", 1000}};
  return options;
}

// The stable with the guide and the hired horse; each suite starts its own page.
class StableTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }

  void SetUp() override { town.state->donequest = false; }

  // The horse and the player at a stop, the menu's commands answered by nothing else.
  void standAt(const std::string& stop) {
    const auto& stops = HorseRides::stops();
    const auto found = std::find_if(stops.begin(), stops.end(), [&](const auto& s) { return s.name == stop; });
    ASSERT_NE(found, stops.end());
    ASSERT_FALSE(found->route.empty());
    const auto [x, y] = found->route.front();
    Space::worldToLocalSurfaceObj(town.state->horse2, x, y, 0);
    rides(town)->hiredHorseStop = stop;
    town.walkTo(x, y + 0.2);
  }

  // Out of the guide's and the hired horse's boxes, with the horse at the stable: Amon stops and forgets his lines.
  void leaveStable() {
    standAt("beach");
    town.walkTo(372, 339);
    town.advance(0.5);
  }

  // What Amon said since the fixture's record held `from` lines.
  std::vector<TownFixture::Said> amonSaid(size_t from) const {
    std::vector<TownFixture::Said> lines;
    for (size_t i = from; i < town.speech().size(); ++i) {
      if (town.speech()[i].name == "amon") lines.push_back(town.speech()[i]);
    }
    return lines;
  }

  static std::vector<std::string> texts(const std::vector<TownFixture::Said>& lines) {
    std::vector<std::string> found;
    for (const auto& line : lines) found.push_back(line.text);
    return found;
  }

  // Every random number from now on is `value`.
  static void randomsAll(double value) { terravox::Math::setScriptedRandoms(std::vector<double>(100000, value)); }

  // Taps the saddle and chooses the menu's row.
  void ride(const std::string& row) {
    beach_test::tapAt(rides(town)->saddle, 120, 70);
    town.choose(row);
  }

  // Advances in steps until `done` holds or `limit` seconds have passed; answers the seconds it took.
  double advanceUntil(const std::function<bool()>& done, double limit, double step = 0.02) {
    double passed = 0;
    while (!done() && passed < limit) {
      town.advance(step);
      passed += step;
    }
    return passed;
  }

  // Ends the jokes' plays, so a test counts its own.
  void quietJokes() {
    endPlays(town, "sounds/fart2.mp3");
    endPlays(town, "sounds/fart.wav");
  }

  int jokes() const { return playing(town, "sounds/fart2.mp3") + playing(town, "sounds/fart.wav"); }

  TownFixture& town = TownFixture::shared(rideWorld());
};

// The guide's greeting and the saddle's hints, with the horse at the stable and the player never far from it.
class GreetingTest : public StableTest {};

// The rides between the stops.
class HorseRidesTest : public StableTest {};

TEST_F(GreetingTest, TheGuideGreetsLineByLineAndTheHorseJokesAfterAMinute) {
  leaveStable();
  quietJokes();
  const size_t heard = town.speech().size();
  randomsAll(0);
  const int64_t greeted = town.game.now();
  town.walkTo(379.08, 338.82);
  town.advance(59.8);
  EXPECT_EQ(jokes(), 0);
  town.advance(0.3);
  EXPECT_EQ(playing(town, "sounds/fart2.mp3"), 1);
  EXPECT_EQ(jokes(), 1);
  town.advance(15);
  terravox::Math::reset();

  const auto said = amonSaid(heard);
  std::vector<std::string> expected = HorseRides::greetingLines();
  expected.insert(expected.end(), HorseRides::jokeLines().begin(), HorseRides::jokeLines().end());
  ASSERT_EQ(texts(said), expected);
  // Bubbles show on the frame loop's character update, every tenth frame (0.4 s) here, and each next line is due
  // 5 s after the previous one showed: the greeting's first line at its start, the joke's from 61 s.
  const auto after = [&](size_t k, int64_t from) { return static_cast<double>(said[k].time - from); };
  EXPECT_NEAR(after(0, greeted), 220, 220);
  EXPECT_NEAR(after(10, greeted), 61220, 220);
  for (size_t k = 1; k < said.size(); ++k) {
    if (k == 10) continue;
    SCOPED_TRACE(said[k].text);
    EXPECT_NEAR(after(k, said[k - 1].time), 5200, 200);
  }
  leaveStable();
}

TEST_F(GreetingTest, TheJokeComesAtTheLatestTwentySecondsLater) {
  leaveStable();
  quietJokes();
  randomsAll(0.999);
  town.walkTo(379.08, 338.82);
  town.advance(79.9);
  EXPECT_EQ(jokes(), 0);
  EXPECT_EQ(speech(*town.state->amon), HorseRides::greetingLines());
  town.advance(0.15);
  EXPECT_EQ(playing(town, "sounds/fart.wav"), 1);
  EXPECT_EQ(jokes(), 1);
  town.advance(1);
  EXPECT_EQ(speech(*town.state->amon), HorseRides::jokeLines());
  terravox::Math::reset();
  leaveStable();
}

TEST_F(GreetingTest, NoJokeAfterThePlayerLeftTheGuide) {
  leaveStable();
  quietJokes();
  const size_t heard = town.speech().size();
  randomsAll(0);
  town.walkTo(379.08, 338.82);
  town.advance(59);
  town.walkTo(372, 339);
  town.advance(30);
  terravox::Math::reset();
  EXPECT_EQ(jokes(), 0);
  EXPECT_EQ(texts(amonSaid(heard)), HorseRides::greetingLines());
  EXPECT_TRUE(terravox::BaseObject::getTimers(*town.state->amon).empty());
}

TEST_F(GreetingTest, TheGuideAwayFromTheStableDoesNotGreet) {
  leaveStable();
  const auto amon = town.state->amon;
  amon->extra.erase(terravox::ObjectExtra::speech);
  const size_t heard = town.speech().size();
  const auto home = Space::localToWorldObj(*amon);
  Space::worldToLocalSurfaceObj(amon, home.x + 10, home.y, 0);
  town.walkTo(home.x + 9.5, home.y);
  town.advance(10);
  EXPECT_TRUE(speech(*amon).empty());
  EXPECT_TRUE(amonSaid(heard).empty());
  EXPECT_TRUE(terravox::BaseObject::getTimers(*amon).empty());
  town.walkTo(372, 339);
  Space::worldToLocalSurfaceObj(amon, home.x, home.y, 0);
  town.advance(0.5);
}

TEST_F(GreetingTest, HintsAppearEveryFiveSecondsAndEachReplacedOneIsDisposed) {
  leaveStable();
  const auto saddle = rides(town)->saddle;
  // The last hint of an earlier visit stays until it is replaced.
  std::vector<std::shared_ptr<terravox::engine::Object3D>> hints{rides(town)->hintShown()};
  town.walkTo(379.08, 338.82);
  town.advance(4.9);
  EXPECT_EQ(rides(town)->hintShown(), hints.back());
  // Whether each hint's material and picture were disposed.
  auto disposed = std::make_shared<std::vector<int>>();
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE(tick);
    town.advance(0.2);
    // The hint's text is drawn in the background.
    ASSERT_TRUE(town.settle([&] { return rides(town)->hintShown() != hints.back(); }));
    const auto shown = rides(town)->hintShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parent(), saddle.get());
    ASSERT_EQ(shown->children().size(), 1u);
    EXPECT_NE(shown, hints.back());
    hints.push_back(shown);
    disposed->push_back(0);
    const auto& material = shown->children().front()->material.single();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->map, nullptr);
    const size_t index = disposed->size() - 1;
    for (terravox::engine::EventDispatcher* part :
         std::initializer_list<terravox::engine::EventDispatcher*>{material.get(), material->map.get()}) {
      part->addEventListener("dispose", [disposed, index](terravox::engine::Event&) { ++(*disposed)[index]; });
    }
    town.advance(4.8);
  }
  // The third hint stays until a ride; each replaced one left the saddle with its material and picture.
  town.advance(10);
  EXPECT_EQ(rides(town)->hintShown(), hints.back());
  EXPECT_EQ(*disposed, (std::vector<int>{2, 2, 0}));
  EXPECT_EQ(hints[1]->parent(), nullptr);
  EXPECT_EQ(hints[2]->parent(), nullptr);
  leaveStable();
}

TEST_F(HorseRidesTest, TheSaddlesMenuOffersTheTwoOtherStops) {
  struct Case {
    const char* stop;
    std::vector<std::string> texts;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"beach", {"Ride to Marenta", "Ride to Acropolis"}, {"ridemarenta", "rideacropolis"}},
      {"acropolis", {"Ride to Marenta", "Ride to Beach"}, {"ridemarenta", "ridebeach"}},
      {"marenta", {"Ride to Acropolis", "Ride to Beach"}, {"rideacropolis", "ridebeach"}},
  };
  const auto saddle = rides(town)->saddle;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.stop);
    standAt("beach");
    rides(town)->hiredHorseStop = row.stop;
    town.state->popupItems.clear();
    beach_test::tapAt(saddle, 120, 70);
    auto items = town.state->popupItems;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["iconpath"].asString(), "icons/horse.png");
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(items[i + 1]["text"].asString(), row.texts[i]);
      EXPECT_EQ(items[i + 1]["command"].asString(), row.commands[i]);
    }
    EXPECT_EQ(town.state->menuobj, saddle);
    EXPECT_EQ(town.state->popupX, 120);
    EXPECT_EQ(town.state->popupY, 30);
  }
  rides(town)->hiredHorseStop = "beach";
}

TEST_F(HorseRidesTest, AfterTheQuestARideOnlyShowsTheToast) {
  standAt("beach");
  town.state->donequest = true;
  ride("Ride to Marenta");
  town.advance(0.1);
  const auto toasts = town.toasts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "You are now a knight and have your own horse!"), toasts.end());
  EXPECT_EQ(rides(town)->hiredHorseStop, "beach");
  EXPECT_FALSE(rides(town)->rideUnderWay());
  EXPECT_FALSE(terravox::You::immobile);
  town.advance(6);
  EXPECT_FALSE(town.state->ridingHorse2);
}

TEST_F(HorseRidesTest, ARideFromTheBeachCarriesThePlayerToTheTown) {
  leaveStable();
  standAt("beach");
  town.advance(5.2);
  // The hint's text is drawn in the background.
  EXPECT_TRUE(town.settle([&] { return rides(town)->hintShown() != nullptr; }));
  town.console.clear();
  endPlays(town, "sounds/horse.mp3");
  ride("Ride to Marenta");
  EXPECT_EQ(rides(town)->hiredHorseStop, "marenta");
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_EQ(rides(town)->hintShown(), nullptr);
  // The saddle's outline is off while the player rides.
  const auto outline = terravox::ObjectExtra::getNode(*rides(town)->saddle, terravox::ObjectExtra::select);
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->visible);
  EXPECT_EQ(terravox::Camera::cameraoffset, 0.55);

  // The hoof beats start with the walk, 4 s later, looping, on a player the ride keeps.
  const auto clop = rides(town)->clop();
  ASSERT_NE(clop, nullptr);
  town.advance(3.9);
  EXPECT_NE(clop->state(), platform::AudioPlayer::State::Playing);
  EXPECT_EQ(playing(town, "sounds/horseclop.mp3"), 0);
  town.advance(0.2);
  EXPECT_EQ(clop->state(), platform::AudioPlayer::State::Playing);
  EXPECT_EQ(playing(town, "sounds/horseclop.mp3"), 1);
  EXPECT_EQ(RecordingAudio::of(clop).source, "sounds/horseclop.mp3");
  EXPECT_EQ(clop->releaseMode(), platform::AudioPlayer::ReleaseMode::Loop);
  EXPECT_FALSE(town.state->ridingHorse2);
  town.advance(1);
  EXPECT_TRUE(town.state->ridingHorse2);

  // A ride chosen during the ride changes nothing.
  town.advance(4.9);
  ride("Ride to Acropolis");
  EXPECT_EQ(rides(town)->hiredHorseStop, "marenta");
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_EQ(rides(town)->clop(), clop);
  EXPECT_EQ(playing(town, "sounds/horseclop.mp3"), 1);

  // The arrival: the player may move again and the hoof beats stop.
  const double ridden = 10 + advanceUntil([] { return !terravox::You::immobile; }, 60);
  EXPECT_FALSE(terravox::You::immobile);
  EXPECT_GT(ridden, 20);
  EXPECT_EQ(RecordingAudio::of(clop).state(), platform::AudioPlayer::State::Stopped);
  EXPECT_FALSE(town.state->ridingHorse2);
  EXPECT_EQ(playing(town, "sounds/horseclop.mp3"), 0);

  // One second later the horse neighs and the player stands on foot.
  town.advance(0.9);
  EXPECT_EQ(playing(town, "sounds/horse.mp3"), 0);
  town.advance(0.2);
  EXPECT_EQ(playing(town, "sounds/horse.mp3"), 1);
  EXPECT_EQ(terravox::Camera::cameraoffset, 0.35);
  EXPECT_TRUE(outline->visible);
  EXPECT_FALSE(rides(town)->rideUnderWay());
  town.advance(1);

  const auto horse = Space::localToWorldObj(*town.state->horse2);
  EXPECT_NEAR(horse.x, 377.51, 1e-6);
  EXPECT_NEAR(horse.y, 276.92, 1e-6);
  const auto camera = Space::localToWorldObj(*town.state->camera);
  EXPECT_NEAR(camera.x, 377.51, 1e-6);
  EXPECT_NEAR(camera.y, 277.12, 1e-6);
  EXPECT_NEAR(town.state->camera->position.y - Space::worldIntersectSurface(camera.x, camera.y), 0.35, 1e-6);

  // The way: the six beach points, then the four town points backwards, the hub twice in a row.
  const auto legs = rideLegs(town.console.lines(), 0);
  ASSERT_EQ(legs.size(), 10u);
  EXPECT_EQ(hubsInARow(legs), 1u);
  EXPECT_EQ(legs.front().x, 380.37);
  EXPECT_EQ(legs.back().x, 377.51);
  EXPECT_EQ(rideLegs(town.console.lines(), 0.55).size(), 10u);
}

TEST_F(HorseRidesTest, ARideFromTheAcropolisToTheBeachWalksAllTheirPoints) {
  standAt("acropolis");
  town.advance(1);
  town.console.clear();
  ride("Ride to Beach");
  EXPECT_EQ(rides(town)->hiredHorseStop, "beach");
  advanceUntil([] { return !terravox::You::immobile; }, 120, 0.04);
  EXPECT_FALSE(terravox::You::immobile);
  const auto legs = rideLegs(town.console.lines(), 0);
  ASSERT_EQ(legs.size(), 24u);
  EXPECT_EQ(hubsInARow(legs), 1u);
  EXPECT_EQ(legs.front().x, 428.81);
  EXPECT_EQ(legs.back().x, 380.37);
  town.advance(1.1);
  EXPECT_FALSE(rides(town)->rideUnderWay());
}

}  // namespace
}  // namespace kelvara3d
