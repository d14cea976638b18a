// The game page's world start on the headless plug-in with the asset pack: the steps in order, the player's place
// and speed, the default room, the scenery, restarts, and a start that goes on past a missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/world/World.h"
#include "platform/AssetBundle.h"
#include "platform/KeyValueStore.h"
#include "support/TempFolder.h"
#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Musics.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace kelvara3d {
namespace {

using terravox_test::TownFixture;

// Whether `expected` appear in `lines` in this order (other lines may come between).
::testing::AssertionResult inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const auto& line : lines) {
    if (next < expected.size() && line.rfind(expected[next], 0) == 0) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return ::testing::AssertionFailure() << "missing \"" << expected[next] << "\" in order, in:\n" << text;
}

std::vector<std::string> failures(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

// What the first frame shown met: the programs before and after it, where the sun and the sky's sun stood, and
// the objects it drew that its own updates hid right after it.
struct FirstFrameRecord {
  std::optional<size_t> programsBefore;
  std::optional<size_t> programsAfter;
  std::optional<terravox::engine::Vector3> sun;
  std::optional<terravox::engine::Vector3> skySun;
  size_t hiddenByDistanceBefore = 0;
  std::vector<std::string> hiddenAfter;
};

std::vector<const terravox::engine::Object3D*> shownNodes(terravox::engine::Object3D& scene) {
  std::vector<const terravox::engine::Object3D*> shown;
  scene.traverseVisible([&](terravox::engine::Object3D& node) { shown.push_back(&node); });
  return shown;
}

// Wraps the page's render step so that the first frame shown is recorded.
void recordFirstFrame(TownFixture& town, FirstFrameRecord& record) {
  for (auto& step : town.state->frameSteps) {
    if (step.name != "render") continue;
    step.run = [&record, render = step.run](StateKelvara3D& state, double delta) {
      const bool first = !record.programsBefore;
      std::vector<const terravox::engine::Object3D*> shown;
      if (first) {
        record.programsBefore = state.renderer->programCache.programs.size();
        record.sun = terravox::Time::sun->position;
        const auto entry = terravox::Time::sky->uniforms->get("sunPosition");
        if (entry && entry->value().vector3()) record.skySun = *entry->value().vector3();
        for (const auto& object : terravox::Space::hideObjects()) {
          if (object && !object->visible) ++record.hiddenByDistanceBefore;
        }
        shown = shownNodes(*state.scene);
      }
      render(state, delta);
      if (!first) return;
      record.programsAfter = state.renderer->programCache.programs.size();
      const auto still = shownNodes(*state.scene);
      for (const auto* node : shown) {
        if (std::find(still.begin(), still.end(), node) == still.end()) record.hiddenAfter.push_back(node->name);
      }
    };
  }
}

// One first start, drawn, at the saved hour 6 o'clock, with the guided tour left showing. Frames
// after the start draw nothing, so that the cases that run game time stay cheap.
class FirstStartTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  static FirstFrameRecord& firstFrame() {
    static FirstFrameRecord record;
    return record;
  }
  static TownFixture& started() {
    terravox_test::TownOptions options;
    options.store = {{"time", 6.0}};
    options.tour = true;
    options.draw = true;
    TownFixture& town = TownFixture::shared(options, [](TownFixture& fresh) { recordFirstFrame(fresh, firstFrame()); });
    town.state->drawFrames = false;
    return town;
  }
  TownFixture& town = started();
};

TEST_F(FirstStartTest, TheStepsRunInOrderWithoutAFailureAndEndWithThePlayer) {
  const auto lines = town.consoleLines();
  EXPECT_TRUE(
      inOrder(lines, {"create scene", "create sky", "create maps", "create music", "init time", "load terrain",
                      "loading terrain materials", "loaded terrain materials", "load terrain detail", "create cloud",
                      "init weather", "hotload", "load config", "Using default position", "set me", "time to load"}));
  EXPECT_EQ(failures(lines), std::vector<std::string>{});
}

TEST_F(FirstStartTest, ThePlayerStandsAtTheDefaultPlaceOnTheGroundFacingHeading100) {
  const auto& camera = *town.state->camera;
  EXPECT_DOUBLE_EQ(camera.position.x, 379.08);
  EXPECT_DOUBLE_EQ(-camera.position.z, 338.82);
  const double ground = terravox::Space::worldIntersectSurface(379.08, 338.82);
  EXPECT_NEAR(camera.position.y, ground + 0.35, 1e-9);
  EXPECT_EQ(terravox::Camera::turn, 100);
  EXPECT_TRUE(town.state->world->firstStart);
  EXPECT_EQ(terravox::You::speed, 12);
  EXPECT_EQ(terravox::You::speedfactor, 0.5);
  EXPECT_EQ(town.state->defaultspeed, 12);
  EXPECT_TRUE(town.state->loaded);
  EXPECT_EQ(town.state->weaponIcon, "icons/fist.png");
  ASSERT_NE(town.state->me, nullptr);
  EXPECT_EQ(town.state->me->parent(), town.state->camera.get());
}

TEST_F(FirstStartTest, TheTourShowsOverTheFirstFrameAndTheTickBeatsOnceASecond) {
  ASSERT_TRUE(town.state->guidanceController);
  town.driver.frames(2);
  EXPECT_TRUE(town.state->guidanceController->isShowing());
  // Asked for once: a tour the player moved on does not start again with later frames.
  town.state->guidanceController->stop();
  const int beats = town.state->beatCount;
  town.advance(3.0);
  town.driver.frames(2);
  EXPECT_FALSE(town.state->guidanceController->isShowing());
  EXPECT_EQ(town.state->beatCount, beats + 3);
}

TEST_F(FirstStartTest, TheTerrainMeshesShareThreeDetailLayers) {
  const World& world = *town.state->world;
  std::vector<const terravox::engine::Material*> layers;
  world.terrain->traverse([&](terravox::engine::Object3D& node) {
    if (node.material.isList()) layers.push_back(node.material.list().at(1).get());
  });
  ASSERT_FALSE(layers.empty());
  for (const auto* layer : layers) {
    EXPECT_TRUE(layer == world.aerialLayer.get() || layer == world.mapLayer.get() || layer == world.beachLayer.get());
  }
}

}  // namespace
}  // namespace kelvara3d

namespace kelvara3d {
namespace {

using platform::KeyValueStore;

TEST(SavedStartTest, ASavedPlaceAndSavedValuesAreTakenUpByTheNextStart) {
  terravox_test::TownOptions options;
  options.store = {
      {"posx", 380.0},
      {"posy", 300.0},
      {"turn", 45.0},
      {"time", 13.5},
      {"health", 0.5},
      {"gold", std::string("120.5")},
      {"bank", 7.0},
      {"journalist2newsroomseen", true},
      {"journalist2beachseen", true},
      {"journalist2inwait", true},
      {"donequest", true},
      {"whistle", true},
      {"mute", true},
      {"musicmute", true},
      {"cloud", 0.25},
      {"wind", 0.5},
      {"rain", 0.75},
      {"fog", 0.0},
  };
  // High random numbers throughout, so the random weather switches nothing before the values are read back.
  options.randoms.assign(5000, 0.999);
  TownFixture town(options);
  town.start();
  EXPECT_FALSE(town.state->guidanceController->isShowing());
  // Each saved weather value reaches its own setting (a mixed-up pair would swap them).
  EXPECT_EQ(terravox::Weather::cloud, 0.25);
  EXPECT_EQ(terravox::Weather::wind, 0.5);
  EXPECT_EQ(terravox::Weather::rain, 0.75);
  EXPECT_EQ(terravox::Weather::fog, 0.0);
  const auto& camera = *town.state->camera;
  EXPECT_DOUBLE_EQ(camera.position.x, 380);
  EXPECT_DOUBLE_EQ(-camera.position.z, 300);
  EXPECT_NEAR(camera.position.y, terravox::Space::worldIntersectSurface(380, 300) + 0.35, 1e-9);
  EXPECT_EQ(terravox::Camera::turn, 45);
  EXPECT_FALSE(town.state->world->firstStart);
  EXPECT_EQ(terravox::Time::hour, 13.5);
  EXPECT_EQ(town.state->health, 0.5);
  EXPECT_EQ(town.state->gold, 120.5);
  EXPECT_EQ(town.state->bank, 7);
  EXPECT_TRUE(town.state->journalist2newsroomseen);
  EXPECT_TRUE(town.state->journalist2beachseen);
  EXPECT_TRUE(town.state->donequest);
  EXPECT_TRUE(town.state->whistle);
  // A wait for Simon saved by an earlier run starts afresh.
  EXPECT_FALSE(town.state->journalist2inwait);
  EXPECT_TRUE(terravox::Sound::mute);
  EXPECT_TRUE(terravox::Musics::mute);
  EXPECT_EQ(failures(town.consoleLines()), std::vector<std::string>{});
  const auto lines = town.consoleLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Using default position"), 0);
}

// A store damaged into numbers that are finite but outside the world: each falls back as one that is no number does.
TEST(SavedStartTest, SavedValuesOutsideTheWorldFallBackToTheirDefaultsOrTheNearestLevel) {
  terravox_test::TownOptions options;
  options.store = {
      {"posx", 5000.0}, {"posy", 300.0},  {"turn", 45.0},  {"gold", 1e308}, {"bank", 1e300},
      {"cloud", 1e308}, {"wind", -1e308}, {"rain", 1e308}, {"fog", -1e308},
  };
  options.randoms.assign(5000, 0.999);
  TownFixture town(options);
  town.start();
  struct Case {
    const char* name;
    double actual;
    double expected;
  };
  const auto& camera = *town.state->camera;
  const std::vector<Case> cases = {
      {"place x: the default place", camera.position.x, 379.08},
      {"place y: the default place", -camera.position.z, 338.82},
      {"heading: the default place's", terravox::Camera::turn, 100},
      {"gold: refused, the page's own", town.state->gold, 100},
      {"bank: refused, the page's own", town.state->bank, 0},
      {"cloud 1e308: full", terravox::Weather::cloud, 1},
      {"wind -1e308: none", terravox::Weather::wind, 0},
      {"rain 1e308: full", terravox::Weather::rain, 1},
      {"fog -1e308: none", terravox::Weather::fog, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.actual, c.expected, 1e-9);
  }
  EXPECT_TRUE(town.state->world->firstStart);
  EXPECT_EQ(StateKelvara3D::goldText(town.state->gold), "100");
  const auto lines = town.consoleLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Using default position"), 1);
  // Each refused amount says so, in one form.
  const auto refusals = [&lines](const std::string& setter) {
    return std::count_if(lines.begin(), lines.end(), [&setter](const std::string& line) {
      return line.rfind(setter + ": ", 0) == 0 && line.find(" is no amount of gold; ") != std::string::npos;
    });
  };
  EXPECT_EQ(refusals("setGold"), 1);
  EXPECT_EQ(refusals("setBank"), 1);
  EXPECT_EQ(failures(lines), std::vector<std::string>{});
}

// A run that ended after a death, before the Resurrection button was pressed: the next start puts the player where
// the flight after death ends, and the button brings him back as after a death.
TEST(SavedStartTest, APlayerSavedDeadStartsAboveTheChapelWhereTheResurrectionBringsHimBack) {
  terravox_test::TownOptions options;
  options.store = {{"posx", 380.0}, {"posy", 300.0}, {"turn", 45.0}, {"health", 0.0}};
  TownFixture town(options);
  town.start();
  town.driver.frames();
  constexpr double chapelX = 374.846;
  constexpr double chapelY = 272.103;
  const auto& camera = *town.state->camera;
  EXPECT_NEAR(camera.position.x, chapelX, 1e-9);
  EXPECT_NEAR(-camera.position.z, chapelY, 1e-9);
  EXPECT_NEAR(camera.position.y, terravox::Space::worldIntersectSurface(chapelX, chapelY) + 0.35, 1e-9);
  EXPECT_EQ(terravox::Camera::turn, 0);
  EXPECT_TRUE(terravox::You::immobile);
  EXPECT_EQ(town.state->health, 0);
  EXPECT_TRUE(town.driver.shows("Resurrection"));
  EXPECT_FALSE(town.driver.shows("Punch"));

  town.driver.click("Resurrection");
  town.advance(5.5);
  town.driver.frames();
  EXPECT_EQ(town.state->health, 1);
  EXPECT_FALSE(terravox::You::immobile);
  EXPECT_FALSE(town.driver.shows("Resurrection"));
  EXPECT_TRUE(town.driver.shows("Punch"));
}

TEST(SavedStartTest, SavedFogIsReadAfterTheCloudAndClearsIt) {
  terravox_test::TownOptions options;
  options.store = {{"cloud", 0.25}, {"fog", 0.125}};
  options.randoms.assign(5000, 0.999);
  TownFixture town(options);
  town.start();
  EXPECT_EQ(terravox::Weather::fog, 0.125);
  EXPECT_EQ(terravox::Weather::cloud, 0.0);
}

// A start with gold that is no number and no saved hour, through its first second: the default room's trigger
// comes on a second after the load and the next frame enters it.
TEST(SavedStartTest, AfterALoadWithBadGoldTheDefaultRoomComesOnASecondLater) {
  // The first random number of the start is the hour's.
  terravox_test::TownOptions options;
  options.randoms = {0.25};
  options.store = {{"gold", std::string("abc")}};
  // The second is counted from the load: the tour is left alone, so the start runs no frames of its own.
  options.tour = true;
  TownFixture town(options);
  town.start();
  EXPECT_TRUE(town.state->loaded);
  EXPECT_EQ(town.state->gold, 100);
  EXPECT_EQ(terravox::Time::hour, 6.0);

  const auto room = town.state->world->defaultRoom;
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(terravox::Room::getX(*room), 350.0);
  EXPECT_EQ(terravox::Room::getY(*room), 325.0);
  EXPECT_EQ(terravox::Room::getBackgroundSoundPath(*room), std::nullopt);
  const auto trigger = terravox::BaseObject::getDistanceTrigger(*room);
  ASSERT_NE(trigger, nullptr);
  for (const double side : {trigger->ndist, trigger->edist, trigger->sdist, trigger->wdist}) EXPECT_EQ(side, 350);
  EXPECT_TRUE(room->extra.at("triggeronresume").asBool());
  EXPECT_TRUE(Kelvara3DPage::roomdefaultsound11 && Kelvara3DPage::roomdefaultsound12 &&
              Kelvara3DPage::roomdefaultsound21 && Kelvara3DPage::roomdefaultsound22);

  // Frames are drawn in software here, slowly: while the second passes the application is paused, so the loop
  // idles, and the trigger list alone shows whether the room's trigger is on.
  const auto listed = [&] {
    const auto& list = terravox::BaseObject::triggerList();
    return std::find(list.begin(), list.end(), room) != list.end();
  };
  terravox::System::appstate = platform::AppLifecycleState::paused;
  town.advance(0.99);
  EXPECT_FALSE(listed());
  EXPECT_EQ(terravox::You::room, nullptr);
  town.advance(0.02);
  EXPECT_TRUE(listed());
  terravox::System::appstate = platform::AppLifecycleState::resumed;
  EXPECT_TRUE(town.settle([&] { return terravox::You::room == room; }, std::chrono::milliseconds(40)));
  // Under the sea counts as indoors.
  EXPECT_FALSE(terravox::You::indoors());
  town.state->camera->position.y = -1;
  EXPECT_TRUE(terravox::You::indoors());
}

}  // namespace
}  // namespace kelvara3d

namespace kelvara3d {
namespace {

// A restart closes the page's world and starts a new one on the same page state.
TEST(RestartTest, ARestartLeavesNothingOfTheOldWorldAndKeepsFiveViewHandlers) {
  TownFixture town;
  town.start();
  const std::weak_ptr<terravox::engine::Scene> oldScene = town.state->scene;
  const std::weak_ptr<terravox::engine::Object3D> oldRoom = town.state->world->defaultRoom;
  const std::weak_ptr<terravox::engine::Object3D> oldMe = town.state->me;
  const std::weak_ptr<World> oldWorld = town.state->world;
  const auto oldTimer = town.state->_timer;

  auto closing = town.state->close(false);
  town.settle([&] { return closing.isReady(); });
  auto starting = town.state->initPage();
  ASSERT_TRUE(town.settle([&] { return starting.isReady(); }));
  starting.get();

  EXPECT_NE(town.state->_timer, oldTimer);
  EXPECT_FALSE(oldTimer->isActive());
  EXPECT_TRUE(oldWorld.expired());
  EXPECT_TRUE(oldScene.expired());
  EXPECT_TRUE(oldRoom.expired());
  EXPECT_TRUE(oldMe.expired());
  EXPECT_EQ(town.state->viewHandlerCount(), 5u);
  EXPECT_TRUE(town.state->loaded);
  EXPECT_EQ(town.state->defaultspeed, 12);
  EXPECT_EQ(failures(town.consoleLines()), std::vector<std::string>{});
}

TEST(RestartTest, TheRestartControlPutsAPlayerWhoMovedBackAtTheDefaultPlace) {
  TownFixture town;
  town.start();
  town.walkTo(390, 300);
  // The pulse saves the place the player walked to.
  town.advance(1.0);
  ASSERT_TRUE(town.store->contains("posx"));

  auto restarting = town.state->restartGame();
  ASSERT_TRUE(town.settle([&] { return restarting.isReady(); }));
  restarting.get();
  const auto& camera = *town.state->camera;
  EXPECT_DOUBLE_EQ(camera.position.x, 379.08);
  EXPECT_DOUBLE_EQ(-camera.position.z, 338.82);
  EXPECT_TRUE(town.state->loaded);
  EXPECT_EQ(town.state->viewHandlerCount(), 5u);
  EXPECT_EQ(failures(town.consoleLines()), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvara3d

namespace kelvara3d {
namespace {

TEST(MissingAssetTest, WithoutTheSceneConfigurationTheStepIsReportedAndTheWorldLoads) {
  terravox_test::TempFolder pack;
  const auto full = platform::AssetBundle::shared();
  std::filesystem::copy(full->root() / "assets", pack.path() / "assets", std::filesystem::copy_options::recursive);
  std::filesystem::copy(full->root() / "icons", pack.path() / "icons", std::filesystem::copy_options::recursive);
  std::filesystem::remove(pack.path() / "assets" / "config.json");
  platform::AssetBundle::setShared(std::make_shared<platform::AssetBundle>(pack.path()));
  {
    TownFixture town;
    town.start();
    EXPECT_TRUE(town.state->loaded);
    const auto found = failures(town.consoleLines());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rfind("start-up step scene configuration failed: ", 0), 0u) << found[0];
    EXPECT_TRUE(inOrder(town.consoleLines(), {"load config", "start-up step scene configuration failed",
                                              "Using default position", "set me", "time to load"}));
  }
  platform::AssetBundle::setShared(nullptr);
}

}  // namespace
}  // namespace kelvara3d

namespace kelvara3d {
namespace {

// The first frame shown after the loading picture is the finished scene: every program it draws with was built
// while the picture showed, the sun and the sky stand at the world's hour, not at the sky's starting noon, and what
// lies too far to be seen was hidden before it, so that it does not draw the whole town under all of its lights.
TEST_F(FirstStartTest, TheFirstFrameShownIsTheFinishedSceneAtTheHour) {
  const FirstFrameRecord& record = firstFrame();
  ASSERT_TRUE(record.programsBefore.has_value()) << "no frame was shown";
  EXPECT_GT(*record.programsBefore, 0u);
  EXPECT_EQ(*record.programsAfter, *record.programsBefore) << "the first frame shown built programs";
  EXPECT_GT(record.hiddenByDistanceBefore, 0u) << "nothing was hidden by distance before the first frame";
  EXPECT_EQ(record.hiddenAfter, std::vector<std::string>{}) << "drawn in the first frame, then hidden by distance";

  // Where the hour puts the sun, worked out again on the same sun.
  terravox::Time::setTime(6);
  const terravox::engine::Vector3& expected = terravox::Time::sun->position;
  ASSERT_TRUE(record.sun.has_value());
  EXPECT_NEAR(record.sun->distanceTo(expected), 0, 1e-6);
  ASSERT_TRUE(record.skySun.has_value()) << "the sky has no sun position";
  EXPECT_NEAR(record.skySun->distanceTo(expected), 0, 1e-6);
}

}  // namespace
}  // namespace kelvara3d
