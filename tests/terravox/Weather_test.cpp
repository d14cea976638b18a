// The weather on the virtual clock, with scripted randoms and a recording audio back end: fog levels, blends,
// indoors and outdoors, the rain streaks, muting, the cloud drift and the random switches.
#include "terravox/Weather.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/RecordingAudio.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Time.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox {
namespace {

using platform::AudioPlayer;
using terravox_test::RecordingAudio;

// Whole-line match, not a substring search.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The constructor sets up the static camera, space, room, time and weather state the tests share.
// It also registers both loop sources with the recording back end before `Weather::init` loads
// them.
class WeatherTest : public ::testing::Test {
 protected:
  WeatherTest() {
    audio.addSound("sounds/wind.mp3", 60000);
    audio.addSound("sounds/rain.mp3", 60000);
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    Camera::init(camera, 800, 600);
    camera->position.set(10, 2, -5);
    Camera::setTurn(30);
    Space::init(std::make_shared<engine::Group>(), scene);
    // `setIndoors` flips the indoors flag on this same group, which is how the tests move the
    // player in and out.
    You::room = room;
    Time::init(std::make_shared<engine::Mesh>(), sky, nullptr);
    // Noon. The fog's grey follows the sun's brightness, so the time set here fixes the fog colour
    // the tests see.
    Time::setTime(12);
    auto cloudMaterial = std::make_shared<engine::MeshBasicMaterial>();
    cloudMaterial->map = std::make_shared<engine::Texture>();
    cloud = std::make_shared<engine::Mesh>(std::make_shared<engine::PlaneGeometry>(1, 1), cloudMaterial);
    // Fills the randoms before init, so any draw from here on gets 0.99 unless a test scripts its
    // own.
    fillRandoms();
    const auto started = Weather::init(cloud);
    // Init reports itself ready at once, since the back end loads synchronously.
    EXPECT_TRUE(started.isReady());
  }

  // Random numbers for whatever draws them: the given ones first, then plenty of 0.99 (a streak shown only at a
  // level above that, a switch that never fires).
  void fillRandoms(std::vector<double> first = {}) {
    // Keeps the given numbers first and appends 4000 of 0.99 after them.
    first.resize(first.size() + 4000, 0.99);
    world.scriptRandoms(std::move(first));
  }

  // The levels as the world assembly restores them: each applies at once.
  static void restore(double rain, double wind, double cloudLevel, double fog) {
    // Fog is set last. `setFog` with clouds up turns the clouds off (see the fog-clears-clouds
    // test), so restoring both a cloud and a fog level leaves no clouds.
    Weather::setCloud(cloudLevel);
    Weather::setWind(wind);
    Weather::setRain(rain);
    Weather::setFog(fog);
  }

  void setIndoors(bool indoors) { ObjectExtra::setBool(*room, ObjectExtra::indoors, indoors); }

  // One frame of 40 ms after `milliseconds` have passed: the weather and then the sound fades, as the frame loop
  // runs them.
  void frame(int64_t milliseconds = 40) {
    // The clock advances before the update, and the blends follow this clock. The 0.04 passed to
    // `update` does not set their pace: a frame after 15000 ms moves a 30 s blend half-way.
    world.advance(milliseconds);
    Weather::update(0.04);
    Sound::update();
  }

  static RecordingAudio::Player& rec(const Weather::Player& player) { return RecordingAudio::of(player); }
  static bool playing(const Weather::Player& player) { return player->state() == AudioPlayer::State::Playing; }
  static int visibleStreaks() {
    return static_cast<int>(std::count_if(Weather::rainlines.begin(), Weather::rainlines.end(),
                                          [](const auto& line) { return line->visible; }));
  }
  // The running fade of a player, or null.
  static const Sound::FadeRecord* fadeOf(const Weather::Player& player) {
    for (const Sound::FadeRecord& record : Sound::soundlist) {
      if (record.soundfrom == player || record.soundto == player) return &record;
    }
    return nullptr;
  }
  // Reads the sky material's opacity uniform that the fog level drives.
  double skyOpacity() const { return sky->uniforms->at("opacity").value().asDouble(); }

  RecordingAudio audio;
  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
  std::shared_ptr<engine::Group> room = std::make_shared<engine::Group>();
  std::shared_ptr<engine::ShaderMaterial> sky = std::make_shared<engine::ShaderMaterial>();
  std::shared_ptr<engine::Mesh> cloud;
};

// The second copy of each loop starts at its own position, 10000 for wind and 5000 for rain. No
// loop is resumed until a level asks for it. All 40 streaks share one geometry, start hidden and
// hang from the scene.
TEST_F(WeatherTest, InitPreparesTheLoopsTheStreaksAndTheFogWithoutStartingAnything) {
  EXPECT_FALSE(cloud->visible);
  const Weather::Player players[] = {Weather::windsound1, Weather::windsound2, Weather::rainsound1,
                                     Weather::rainsound2};
  const char* const sources[] = {"sounds/wind.mp3", "sounds/wind.mp3", "sounds/rain.mp3", "sounds/rain.mp3"};
  const int64_t starts[] = {0, 10000, 0, 5000};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(players[i], nullptr);
    EXPECT_EQ(rec(players[i]).source, sources[i]);
    EXPECT_EQ(rec(players[i]).position, starts[i]);
    EXPECT_EQ(players[i]->releaseMode(), AudioPlayer::ReleaseMode::Loop);
    EXPECT_EQ(rec(players[i]).resumes, 0);
  }
  ASSERT_EQ(Weather::rainlines.size(), 40u);
  for (const auto& line : Weather::rainlines) {
    EXPECT_FALSE(line->visible);
    EXPECT_EQ(line->parent(), scene.get());
    EXPECT_EQ(line->geometry, Weather::rainlines.front()->geometry);
    const auto& material = line->material.single();
    EXPECT_EQ(material->color->getHex(), 0x333333);
    EXPECT_TRUE(material->transparent);
    EXPECT_DOUBLE_EQ(material->opacity, 0.13);
  }
  ASSERT_NE(scene->fog, nullptr);
  EXPECT_EQ(scene->fog->color->getHex(), 0xCCCCCC);
}

TEST_F(WeatherTest, ALoopThatCannotBeLoadedIsLeftOutWithOneLine) {
  // Clears the weather so init runs again, against a back end that knows only the rain.
  Weather::reset();
  // As the expectations show, the loads below go to this newer back end, which has no wind, so
  // both wind players stay null.
  RecordingAudio missing;
  missing.addSound("sounds/rain.mp3", 60000);
  platform::Console::Capture capture;
  Weather::init(cloud);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("sounds/wind.mp3"), std::string::npos);
  EXPECT_EQ(Weather::windsound1, nullptr);
  EXPECT_EQ(Weather::windsound2, nullptr);
  ASSERT_NE(Weather::rainsound1, nullptr);
  // The wind goes on silently, the rain is heard.
  restore(0.5, 0.5, 0, 0);
  frame();
  EXPECT_TRUE(playing(Weather::rainsound1));
  // Its players go before the back end that made them.
  Weather::reset();
}

// Each level's fog distances and sky opacity are checked against the table. The sky's opacity is 1
// − 10 × level, floored at 0. From 0.1 to 0.5 the tabled distances sit on straight lines: 0.3 is
// half-way, giving near 2 + (0.1 − 2) × 0.5 = 1.05 and far 60 + (4 − 60) × 0.5 = 32. Above 0.5 the
// near end stays 0.1 and far goes from 4 down to 0.8.
TEST_F(WeatherTest, EachFogLevelSetsTheFogsDistancesAndTheSkysOpacity) {
  struct Case {
    double level;
    double near;
    double far;
    double opacity;
  };
  const std::vector<Case> cases{{0.025, 6, 180, 0.75}, {0.05, 4, 120, 0.5}, {0.075, 3, 90, 0.25}, {0.1, 2, 60, 0},
                                {0.3, 1.05, 32, 0},    {0.5, 0.1, 4, 0},    {0.75, 0.1, 2.4, 0},  {1, 0.1, 0.8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Cleared before every call, so the check below shows that `changeFog` itself points the
    // background at the fog colour.
    scene->background = nullptr;
    Weather::changeFog(c.level);
    EXPECT_NEAR(scene->fog->near, c.near, 1e-12);
    EXPECT_NEAR(scene->fog->far.toDouble(), c.far, 1e-12);
    EXPECT_NEAR(skyOpacity(), c.opacity, 1e-12);
    EXPECT_TRUE(sky->transparent);
    EXPECT_EQ(scene->background, scene->fog->color);
  }

  // Level 0: the fog stays on but reaches nothing, the sky is whole again, the background is left alone.
  scene->background = nullptr;
  // The fog object stays on at level 0. Its far end is pushed past 1e9 and the sky is made opaque
  // again.
  Weather::changeFog(0);
  EXPECT_DOUBLE_EQ(scene->fog->near, 0.1);
  EXPECT_GE(scene->fog->far.toDouble(), 1e9);
  EXPECT_EQ(skyOpacity(), 1);
  EXPECT_FALSE(sky->transparent);
  EXPECT_EQ(scene->background, nullptr);
}

// At 7.75 the sun's brightness is 0.5, so the grey is 0.8 × 0.5 = 0.4 in each channel.
TEST_F(WeatherTest, ASavedFogAppliesAtOnceAndItsGreyFollowsTheSunThroughTheBackground) {
  Time::setTime(7.75);
  restore(0, 0, 0, 0.3);
  EXPECT_EQ(Weather::fog, 0.3);
  EXPECT_NEAR(scene->fog->near, 1.05, 1e-12);
  EXPECT_NEAR(scene->fog->far.toDouble(), 32, 1e-12);
  EXPECT_EQ(skyOpacity(), 0);
  // Same pointer, not an equal copy. That is why recolouring the fog later also recolours the
  // background.
  EXPECT_EQ(scene->background, scene->fog->color);
  // 0.8 of the sun's brightness, which is 0.5 at a quarter to eight.
  EXPECT_NEAR(scene->fog->color->r, 0.4, 1e-12);
  EXPECT_EQ(scene->fog->color->r, scene->fog->color->b);

  // The heartbeat applies the level again later in the day; the background, being the fog's colour, follows.
  Time::setTime(12);
  Weather::changeFog(Weather::fog);
  // At noon the sun's brightness is 1, giving 0.8. At 23 it is 0, giving black.
  EXPECT_NEAR(scene->background->g, 0.8, 1e-12);
  Time::setTime(23);
  Weather::changeFog(Weather::fog);
  EXPECT_EQ(scene->background->g, 0);
}

// `setFog` with clouds at 0.6 prints one line and zeroes both the cloud level and its blend
// target, so 30 s of frames do not bring the clouds back.
TEST_F(WeatherTest, FogClearsTheCloudsAndNeverSwitchesOnWhileCloudsAreUp) {
  Weather::setCloud(0.6);
  Weather::setWind(0);
  Weather::setRain(0);
  EXPECT_TRUE(cloud->visible);
  EXPECT_DOUBLE_EQ(cloud->material.single()->opacity, 0.6);
  {
    platform::Console::Capture capture;
    Weather::setFog(0.3);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"off cloud"});
  }
  EXPECT_EQ(Weather::cloud, 0);
  EXPECT_FALSE(cloud->visible);
  // The cloud blend was pointed at 0 too, so nothing brings the clouds back.
  frame(30000);
  EXPECT_FALSE(cloud->visible);

  // With the clouds up, a fog switch that would surely fire never does.
  Weather::fog = Weather::newfog = 0;
  Weather::cloud = Weather::newcloud = 0.5;
  // A rate this high makes the chance exceed any random, so only the cloud check can hold the
  // switch back.
  Weather::fogonrate = 1e9;
  platform::Console::Capture capture;
  frame();
  EXPECT_EQ(Weather::newfog, 0);
  Weather::cloud = Weather::newcloud = 0;
  frame();
  // Once the clouds are gone, the switch fires and takes its new level from the next random, here
  // the 0.99 filler.
  EXPECT_EQ(Weather::newfog, 0.99);
  EXPECT_TRUE(contains(capture.lines(), "fog set 0.99"));
}

// A blend is linear over 30 s of clock. 0.8 × 15 / 30 = 0.4. Turning back to 0 from 0.4, 15 s
// gives 0.2, and the level reaches exactly 0 only at the full 30 s.
TEST_F(WeatherTest, ABlendReachesItsTargetAfterThirtySecondsAndASetDuringItRestartsFromWhereItStands) {
  restore(0, 0, 0, 0);
  struct Case {
    const char* name;
    std::function<void(double)> set;
    const double* level;
  };
  const std::vector<Case> cases{{"rain", Weather::setRain, &Weather::rain},
                                {"wind", Weather::setWind, &Weather::wind},
                                {"cloud", Weather::setCloud, &Weather::cloud},
                                {"fog", Weather::setFog, &Weather::fog}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(0.8);
    // A 0 ms frame right after the set leaves the level where it was.
    frame(0);
    EXPECT_EQ(*c.level, 0);
    frame(15000);
    EXPECT_NEAR(*c.level, 0.4, 1e-12);
    // Turned back half-way: the new blend starts from 0.4.
    c.set(0);
    frame(15000);
    EXPECT_NEAR(*c.level, 0.2, 1e-12);
    frame(14999);
    EXPECT_GT(*c.level, 0);
    frame(1);
    EXPECT_EQ(*c.level, 0);
  }
}

// While indoors the fog level does not move, but the blend's start time is kept. Back outside
// after 20 s in total, the level is 0.6 × 20 / 30 = 0.4. The near end, 0.4 being three quarters of
// the way from 0.1 to 0.5, is 2 + (0.1 − 2) × 0.75.
TEST_F(WeatherTest, IndoorsTheFogBlendStandsStillButKeepsItsStart) {
  restore(0, 0, 0, 0);
  Weather::setFog(0.6);
  setIndoors(true);
  frame(15000);
  EXPECT_EQ(Weather::fog, 0);
  setIndoors(false);
  frame(5000);
  EXPECT_NEAR(Weather::fog, 0.4, 1e-12);
  EXPECT_NEAR(scene->fog->near, 2 + (0.1 - 2) * 0.75, 1e-12);

  // Fog wanted indoors too: it goes on inside.
  Weather::fogindoors = true;
  Weather::setFog(0);
  setIndoors(true);
  frame(15000);
  EXPECT_NEAR(Weather::fog, 0.2, 1e-12);
}

TEST_F(WeatherTest, RainIndoorsFadesBothLoopsOutAndHidesTheStreaksAndOutdoorsBringsThemBack) {
  // Forty draws of 0.1, each below the level of 0.6, so every streak shows.
  fillRandoms(std::vector<double>(40, 0.1));
  restore(0.6, 0, 0, 0);
  EXPECT_EQ(visibleStreaks(), 40);
  frame();
  // The first update outdoors leaves the loops that the first set started alone.
  EXPECT_TRUE(Sound::soundlist.empty());
  EXPECT_TRUE(playing(Weather::rainsound1));
  EXPECT_TRUE(playing(Weather::rainsound2));

  // Going indoors fades both rain loops out with a fade time of 1 and hides every streak. After
  // 1000 ms of clock both loops have stopped.
  setIndoors(true);
  frame();
  for (const auto& player : {Weather::rainsound1, Weather::rainsound2}) {
    const Sound::FadeRecord* fade = fadeOf(player);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->soundfrom, player);
    EXPECT_EQ(fade->fadetime, 1);
  }
  EXPECT_EQ(visibleStreaks(), 0);
  frame(1000);
  EXPECT_FALSE(Sound::isPlaying(Weather::rainsound1));
  EXPECT_FALSE(Sound::isPlaying(Weather::rainsound2));

  // Out again: each streak is shown when its fresh random number is below the level, 15 of 40 here.
  std::vector<double> draws(15, 0.59);
  // A streak shows only when its draw is strictly below the level. The 15 draws of 0.59 show, and
  // the 25 of exactly 0.6 do not.
  draws.resize(40, 0.6);
  fillRandoms(draws);
  setIndoors(false);
  platform::Console::Capture capture;
  frame();
  EXPECT_TRUE(contains(capture.lines(), "from indoors to outdoors 0.6"));
  EXPECT_EQ(visibleStreaks(), 15);
  for (const auto& player : {Weather::rainsound1, Weather::rainsound2}) {
    EXPECT_TRUE(playing(player));
    const Sound::FadeRecord* fade = fadeOf(player);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->soundto, player);
    EXPECT_EQ(fade->tovolume, 0.6);
    EXPECT_EQ(fade->fadetime, 1);
  }
  frame(500);
  // Half-way through the one-second fade in, the volume is 0.3, half of 0.6.
  EXPECT_NEAR(Weather::rainsound1->volume(), 0.3, 1e-12);
  frame(500);
  EXPECT_EQ(Weather::rainsound2->volume(), 0.6);
}

// Even when the very first update finds the player indoors, all four loops get fade-outs.
TEST_F(WeatherTest, AFirstUpdateIndoorsFadesTheLoopsOut) {
  restore(0.5, 0.5, 0, 0);
  setIndoors(true);
  frame();
  for (const auto& player : {Weather::windsound1, Weather::windsound2, Weather::rainsound1, Weather::rainsound2}) {
    const Sound::FadeRecord* fade = fadeOf(player);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->soundfrom, player);
  }
}

// Back outdoors, both wind loops play again and fade up to the wind level of 0.5.
TEST_F(WeatherTest, WindComesBackOutdoorsWithAFadeIn) {
  restore(0, 0.5, 0, 0);
  setIndoors(true);
  frame();
  frame(1000);
  EXPECT_FALSE(playing(Weather::windsound1));
  setIndoors(false);
  frame();
  for (const auto& player : {Weather::windsound1, Weather::windsound2}) {
    EXPECT_TRUE(playing(player));
    const Sound::FadeRecord* fade = fadeOf(player);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->tovolume, 0.5);
  }
}

// Each rain loop logs its own resume and starts at the level's volume of 0.4. After the 30 s blend
// down to 0, each logs a stop and is stopped.
TEST_F(WeatherTest, TheRainLoopsFollowTheLevelWithTheirLines) {
  platform::Console::Capture capture;
  Weather::setRain(0.4);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"rain sound resume playing", "rain sound2 resume playing"}));
  EXPECT_EQ(Weather::rainsound1->volume(), 0.4);
  EXPECT_EQ(Weather::rainsound2->volume(), 0.4);
  capture.clear();
  Weather::setRain(0);
  frame(30000);
  EXPECT_TRUE(contains(capture.lines(), "rain sound stop"));
  EXPECT_TRUE(contains(capture.lines(), "rain sound2 stop"));
  EXPECT_FALSE(playing(Weather::rainsound1));
  EXPECT_FALSE(playing(Weather::rainsound2));
}

// Every streak stands 0.5 ahead of the camera along its flattened heading, at 2 − 0.55 = 1.45. It
// is shifted sideways by 1.3 × (draw − 0.5). Evenly spaced draws from 0 to 1 therefore spread the
// 40 streaks from −0.65 to 0.65 across the view.
TEST_F(WeatherTest, StreaksStandHalfAUnitAheadOfTheCameraAtGroundLevelSpreadSideways) {
  restore(0.6, 0, 0, 0);
  Camera::setPitch(20);
  Camera::cameraoffset = 0.55;
  std::vector<double> sideways;
  for (int i = 0; i < 40; ++i) sideways.push_back(i / 39.0);
  fillRandoms(sideways);
  frame();

  // The camera's view direction flattened onto the ground, and the direction to its right.
  engine::Vector3 ahead(0, 0, -1);
  ahead.applyQuaternion(camera->quaternion);
  ahead.y = 0;
  ahead.normalize();
  // Turns `ahead` a quarter turn about the vertical axis. Facing −z, this gives +x, the camera's
  // right.
  const engine::Vector3 right(-ahead.z, 0, ahead.x);
  // The streaks take the heading through rotations kept in single precision.
  constexpr double tolerance = 1e-6;
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const engine::Object3D& line = *Weather::rainlines[static_cast<size_t>(i)];
    const double shift = 1.3 * (i / 39.0 - 0.5);
    EXPECT_NEAR(line.position.x, 10 + 0.5 * ahead.x + shift * right.x, tolerance);
    EXPECT_NEAR(line.position.y, 2 - 0.55, tolerance);
    EXPECT_NEAR(line.position.z, -5 + 0.5 * ahead.z + shift * right.z, tolerance);
    // Upright whatever the pitch.
    EXPECT_EQ(line.rotation.x(), 0);
    EXPECT_EQ(line.rotation.z(), 0);
  }
  EXPECT_NEAR(Weather::rainlines.front()->position.distanceTo(Weather::rainlines.back()->position), 1.3, tolerance);
}

// With wind at 0, only the rain loops play. Mute pauses just those two, and unmute resumes just
// those, so the stopped wind loops get no resume. A second unmute finds nothing paused and prints
// only its header line.
TEST_F(WeatherTest, MuteAndUnmuteResumeExactlyThePlayersThatPlayed) {
  restore(0.5, 0, 0, 0);
  platform::Console::Capture capture;
  Weather::mute(true);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"weather mute", "pause rain sound", "pause rain2 sound"}));
  EXPECT_EQ(Weather::rainsound1->state(), AudioPlayer::State::Paused);
  EXPECT_EQ(Weather::rainsound2->state(), AudioPlayer::State::Paused);
  EXPECT_EQ(Weather::windsound1->state(), AudioPlayer::State::Stopped);

  capture.clear();
  Weather::mute(false);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"weather unmute", "rain resume", "rain2 resume"}));
  EXPECT_TRUE(playing(Weather::rainsound1));
  EXPECT_TRUE(playing(Weather::rainsound2));
  EXPECT_EQ(rec(Weather::windsound1).resumes, 0);
  EXPECT_EQ(rec(Weather::windsound2).resumes, 0);

  capture.clear();
  Weather::mute(false);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"weather unmute"});
}

// What the weather does to its loops while muted decides what the unmute brings back: a loop that came due plays,
// one that ended or was left indoors stays silent.
TEST_F(WeatherTest, UnmutingBringsBackTheLoopsThatShouldPlayByThen) {
  struct Case {
    const char* name;
    std::function<void()> whileMuted;
    bool rainPlays;
  };
  // Mutes the sound effects and the weather together, as the cases need both.
  const auto mute = [] {
    Sound::setMute(true);
    Weather::mute(true);
  };
  const std::vector<Case> cases = {
      {"rain began",
       [&] {
         restore(0, 0, 0, 0);
         mute();
         Weather::setRain(0.5);
         frame(30000);
       },
       true},
      {"came outdoors",
       [&] {
         restore(0.5, 0, 0, 0);
         setIndoors(true);
         frame();
         frame(1000);
         mute();
         setIndoors(false);
         frame();
         frame(1000);
       },
       true},
      {"sound effects were off from the start",
       [&] {
         Sound::setMute(true);
         restore(0.5, 0, 0, 0);
         frame();
       },
       true},
      {"went indoors",
       [&] {
         restore(0.5, 0, 0, 0);
         frame();
         mute();
         setIndoors(true);
         frame();
         frame(1000);
       },
       false},
      {"rain ended",
       [&] {
         restore(0.5, 0, 0, 0);
         frame();
         mute();
         Weather::setRain(0);
         frame(30000);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sound and weather state are static, so every case starts again from a fresh init outdoors.
    Sound::reset();
    Weather::reset();
    Weather::init(cloud);
    setIndoors(false);
    c.whileMuted();
    // Whatever came due while muted, nothing is heard until both mutes are lifted.
    EXPECT_FALSE(Sound::isPlaying(Weather::rainsound1));
    EXPECT_FALSE(Sound::isPlaying(Weather::rainsound2));
    Sound::setMute(false);
    Weather::mute(false);
    EXPECT_EQ(Sound::isPlaying(Weather::rainsound1), c.rainPlays);
    EXPECT_EQ(Sound::isPlaying(Weather::rainsound2), c.rainPlays);
  }
}

// A finite level outside 0 to 1 is clamped into range, with a single report line naming the
// setter. The level is preset to −1 so the check shows the setter wrote the clamped value.
TEST_F(WeatherTest, ALevelOutsideZeroToOneIsClampedIntoItWithOneLine) {
  struct Case {
    const char* setter;
    std::function<void(double)> set;
    double* level;
    double given;
    double expected;
  };
  const std::vector<Case> cases = {
      {"setRain", Weather::setRain, &Weather::rain, 1e308, 1},
      {"setRain", Weather::setRain, &Weather::rain, -1e308, 0},
      {"setWind", Weather::setWind, &Weather::wind, 1.5, 1},
      {"setCloud", Weather::setCloud, &Weather::cloud, -std::numeric_limits<double>::max(), 0},
      {"setFog", Weather::setFog, &Weather::fog, 1e308, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.given));
    *c.level = -1;
    platform::Console::Capture capture;
    c.set(c.given);
    EXPECT_EQ(*c.level, c.expected);
    // One report; the rest are the lines of the level taking effect (loops starting, the clouds going).
    const std::vector<std::string> lines = capture.lines();
    const auto reports = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.rfind("Weather.", 0) == 0; });
    EXPECT_EQ(reports, 1) << capture.text();
    EXPECT_TRUE(capture.text().find("Weather." + std::string(c.setter) + ": the level") != std::string::npos)
        << capture.text();
  }
  // The fog of a clamped level is full fog, not a fog whose far end lies behind the camera.
  EXPECT_EQ(scene->fog->near, 0.1);
  EXPECT_NEAR(scene->fog->far.toDouble(), 0.8, 1e-12);
}

// With wind at 0.5, each 40 ms frame moves the cloud texture's offset 0.002 down in y, so 25
// frames give −0.05.
TEST_F(WeatherTest, TheCloudsDriftWithTheWind) {
  restore(0, 0.5, 0.5, 0);
  const auto& offset = cloud->material.single()->map->offset;
  for (int i = 1; i <= 25; ++i) {
    const double before = offset.y;
    frame();
    EXPECT_NEAR(before - offset.y, 0.002, 1e-12);
  }
  EXPECT_NEAR(offset.y, -0.05, 1e-12);
}

TEST_F(WeatherTest, ASwitchFiresForANumberJustBelowItsChanceInAFrame) {
  // One real hour a day, 40 ms frames, a rate of one a game day.
  const double chance = 1.0 * 0.04 * 24 / 86400;
  const double below = std::nextafter(chance, 0.0);
  const double above = std::nextafter(chance, 1.0);
  struct Case {
    const char* name;
    double* rate;
    double rain, wind, cloudLevel, fog;
    // These draws feed the new levels. Rain on takes 0.25 for rain and then 0.75 for clouds. Wind
    // on brings clouds of 0.75 after a draw of 0.4 but none after 0.5.
    std::vector<double> draws;  // after the switch's own number
    const char* line;
    std::function<bool()> applied;
  };
  const std::vector<Case> cases{
      {"rain on",
       &Weather::rainonrate,
       0,
       0,
       0,
       0,
       {0.25, 0.75},
       "rain set 0.25",
       [] { return Weather::newrain == 0.25 && Weather::newcloud == 0.75; }},
      {"rain off", &Weather::rainoffrate, 0.5, 0, 0, 0, {}, "rain off", [] { return Weather::newrain == 0; }},
      {"wind on with clouds",
       &Weather::windonrate,
       0,
       0,
       0,
       0,
       {0.25, 0.4, 0.75},
       "wind set 0.25",
       [] { return Weather::newwind == 0.25 && Weather::newcloud == 0.75; }},
      {"wind on alone",
       &Weather::windonrate,
       0,
       0,
       0,
       0,
       {0.25, 0.5},
       "wind set 0.25",
       [] { return Weather::newwind == 0.25 && Weather::newcloud == 0; }},
      {"wind off", &Weather::windoffrate, 0, 0.5, 0, 0, {}, "wind off", [] { return Weather::newwind == 0; }},
      {"cloud on",
       &Weather::cloudonrate,
       0,
       0,
       0,
       0,
       {0.25},
       "cloud set 0.25",
       [] { return Weather::newcloud == 0.25; }},
      {"cloud off", &Weather::cloudoffrate, 0, 0, 0.5, 0, {}, "cloud off", [] { return Weather::newcloud == 0; }},
      {"fog on", &Weather::fogonrate, 0, 0, 0, 0, {0.25}, "fog set 0.25", [] { return Weather::newfog == 0.25; }},
      {"fog off", &Weather::fogoffrate, 0, 0, 0, 0.5, {}, "fog off", [] { return Weather::newfog == 0; }},
  };
  for (const Case& c : cases) {
    for (const bool fires : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fires ? ", just below" : ", just above"));
      // Setting both the current level and the target keeps any blend from running during the
      // frame.
      Weather::rain = Weather::newrain = c.rain;
      Weather::wind = Weather::newwind = c.wind;
      Weather::cloud = Weather::newcloud = c.cloudLevel;
      Weather::fog = Weather::newfog = c.fog;
      *c.rate = 1.0;
      std::vector<double> draws{fires ? below : above};
      draws.insert(draws.end(), c.draws.begin(), c.draws.end());
      fillRandoms(draws);
      platform::Console::Capture capture;
      frame();
      EXPECT_EQ(contains(capture.lines(), c.line), fires);
      EXPECT_EQ(c.applied(), fires);
      *c.rate = 0;
    }
  }

  // A rate of 0 never fires, however small the number.
  Weather::rain = Weather::newrain = 0;
  // Even a draw of 0.0 cannot be below a chance of 0 at rate 0.
  fillRandoms({0.0, 0.25, 0.75});
  frame();
  EXPECT_EQ(Weather::newrain, 0);
}

// NaN and both infinities are rejected outright, unlike the large finite numbers that get clamped.
// Each of the six calls prints one line and changes no level, target, fog distance or cloud
// offset.
TEST_F(WeatherTest, ALevelThatIsNotANumberPrintsOneLineAndChangesNothing) {
  restore(0.2, 0.2, 0, 0.3);
  // Records the fog's near end at level 0.3, to show later that no call moved it.
  const double near = scene->fog->near;
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  const std::vector<std::function<void(double)>> calls{Weather::setRain, Weather::setWind,   Weather::setCloud,
                                                       Weather::setFog,  Weather::changeFog, Weather::update};
  for (const double value : values) {
    for (size_t i = 0; i < calls.size(); ++i) {
      SCOPED_TRACE(std::to_string(value) + " " + std::to_string(i));
      platform::Console::Capture capture;
      calls[i](value);
      EXPECT_EQ(capture.lines().size(), 1u);
    }
  }
  EXPECT_EQ(Weather::rain, 0.2);
  EXPECT_EQ(Weather::newrain, 0.2);
  EXPECT_EQ(Weather::newwind, 0.2);
  EXPECT_EQ(Weather::newcloud, 0);
  EXPECT_EQ(Weather::newfog, 0.3);
  EXPECT_EQ(scene->fog->near, near);
  EXPECT_EQ(cloud->material.single()->map->offset.y, 0);
}

}  // namespace
}  // namespace terravox
