// The whole town started once, played a little and then started anew on the same run twice: by the Restart control
// (the clock running while the new world loads) and by "Exit game" then "Begin". Each new world shows its saved
// weather at once, fights with fists, places Simon by its own bandit, and nothing of the world before it lives on,
// nor, after "Exit game", while the splash page shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/Kelvara3DSplashPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/WorkerPool.h"
#include "support/TownFixture.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Weather.h"
#include "terravox/engine/scenes/Fog.h"

namespace kelvara3d {
namespace {

using Pointer = std::shared_ptr<terravox::engine::Object3D>;
using terravox::Weather;
using terravox_test::TownFixture;

// Weather levels as the store keeps them.
struct Levels {
  double cloud;
  double wind;
  double rain;
  double fog;
};

// What a world leaves behind it, held weakly: every node of its scene and under its camera (the player's avatar and
// what it holds), the story's characters, every strikable character and the carried items with their highlight
// copies.
struct OldWorld {
  explicit OldWorld(const StateKelvara3D& state) {
    for (const Pointer& node : {Pointer(state.scene), Pointer(state.camera), state.me, state.bandit, state.journalist2,
                                state.armourer, Pointer(state.horse), Pointer(state.amon)}) {
      addTree(node);
    }
    for (const Pointer& npc : state.npcs) addTree(npc);
    for (const auto& button : state.inventoryButtons) {
      const Pointer item = button ? button->item.lock() : nullptr;
      if (!item) continue;
      addTree(item);
      addTree(terravox::ObjectExtra::getNode(*item, terravox::ObjectExtra::select));
    }
  }
  void addTree(const Pointer& node) {
    if (!node) return;
    nodes.push_back(node);
    for (const Pointer& child : node->children()) addTree(child);
  }
  size_t alive() const {
    size_t count = 0;
    for (const auto& node : nodes) count += node.expired() ? 0 : 1;
    return count;
  }
  // The names and kinds of those still alive, for a failure's message.
  std::string aliveNames() const {
    std::string names;
    for (const auto& held : nodes) {
      if (const Pointer node = held.lock()) names += " \"" + node->name + "\" (" + node->type + ")";
    }
    return names;
  }
  std::vector<std::weak_ptr<terravox::engine::Object3D>> nodes;
};

class RestartedTownTest : public ::testing::Test {
 protected:
  static constexpr Levels firstWeather{0.6, 0.4, 0.5, 0.0};

  static terravox_test::TownOptions options() {
    terravox_test::TownOptions options;
    options.districts = std::numeric_limits<size_t>::max();
    options.sounds = {{"sounds/wind.mp3", 60000}, {"sounds/rain.mp3", 60000}};
    options.splash = true;
    // The spy hunt at the bandit's stage, the hideout's sword carried, and weather that is not the default.
    options.store = {{"journalist2newsroomseen", true}, {"journalist2beachseen", true}, {"sword", true},
                     {"cloud", firstWeather.cloud},     {"wind", firstWeather.wind},    {"rain", firstWeather.rain},
                     {"fog", firstWeather.fog}};
    return options;
  }

  // Runs the loop until the page's new world has started its one-second timer, then ends a guided tour as a player
  // who skips it. With `clockRunning` the clock moves on in frame steps all along; otherwise only until the page
  // has its renderer, so that the world start itself takes no game time and shows what it set at once.
  void waitForWorld(bool clockRunning) {
    // A page that was just pushed sets its view up at its first build.
    ASSERT_TRUE(town.settle(
        [&] {
          town.driver.frames();
          return town.state->renderer != nullptr;
        },
        std::chrono::milliseconds(40)));
    ASSERT_TRUE(town.settle([&] { return town.state->loaded && town.state->_timer != nullptr; },
                            std::chrono::milliseconds(clockRunning ? 40 : 0)))
        << "the new world never started";
    if (!town.state->world || !town.state->world->firstStart) return;
    ASSERT_TRUE(town.settle(
        [&] {
          town.driver.frames();
          return town.state->guidanceController->isShowing();
        },
        std::chrono::milliseconds(40)));
    town.state->guidanceController->stop();
    town.driver.frames();
  }

  // The weather a world start shows from saved levels, before any blend: the cloud layer (shown at the cloud level,
  // hidden at 0), the wind and rain loops (playing exactly when above 0) and the scene's fog.
  void expectWeatherShown(const Levels& saved, double fogNear, double fogFar) {
    const auto& state = *town.state;
    ASSERT_TRUE(state.world && state.world->cloudLayer);
    EXPECT_DOUBLE_EQ(Weather::cloud, saved.cloud);
    EXPECT_DOUBLE_EQ(Weather::wind, saved.wind);
    EXPECT_DOUBLE_EQ(Weather::rain, saved.rain);
    EXPECT_DOUBLE_EQ(Weather::fog, saved.fog);
    EXPECT_EQ(state.world->cloudLayer->visible, saved.cloud > 0);
    EXPECT_EQ(Weather::cloudmesh, state.world->cloudLayer);
    EXPECT_EQ(terravox::Sound::isPlaying(Weather::windsound1), saved.wind > 0);
    EXPECT_EQ(terravox::Sound::isPlaying(Weather::rainsound1), saved.rain > 0);
    ASSERT_TRUE(state.scene && state.scene->fog);
    EXPECT_NEAR(state.scene->fog->near, fogNear, 1e-9);
    if (fogFar > 0) {
      EXPECT_NEAR(state.scene->fog->far.toDouble(), fogFar, 1e-9);
    } else {
      EXPECT_GT(state.scene->fog->far.toDouble(), 1000) << "no visible fog";
    }
  }

  // Simon stands one unit north of the bandit of the current world.
  void expectSimonByTheBandit() {
    const auto& state = *town.state;
    ASSERT_TRUE(town.settle([&] { return state.loadedbandit && state.journalist2 && state.bandit; }));
    town.advance(1.5);
    EXPECT_NEAR(terravox::Space::getDistanceBetweenObjs2D(*state.journalist2, *state.bandit), 1.0, 0.05);
  }

  TownFixture town{options()};
};

TEST_F(RestartedTownTest, EachNewWorldShowsItsSavedWeatherFightsWithFistsAndLeavesNothingOfTheOld) {
  town.start();
  // Sanity: the first start shows the saved weather too.
  expectWeatherShown(firstWeather, 0.1, 0);
  // Play: the sword in hand, the bandit moved off his spot; the weather changes while playing.
  town.useItem("sword", "Wield");
  ASSERT_EQ(StateKelvara3D::weapon, "sword");
  ASSERT_TRUE(town.state->bandit);
  const auto banditAt = terravox::Space::localToWorldObj(*town.state->bandit);
  terravox::Space::worldToLocalSurfaceObj(town.state->bandit, banditAt.x + 6, banditAt.y, 0);
  Weather::setCloud(0.2);
  Weather::setFog(0.5);
  town.advance(2);

  {
    SCOPED_TRACE("restart");
    const OldWorld old(*town.state);
    town.state->restart = true;
    auto restarting = town.state->restartGame();
    waitForWorld(true);
    ASSERT_TRUE(restarting.isReady());
    // The store kept no weather: the defaults show at once, not a blend from the old levels.
    expectWeatherShown({0, 0, 0, 0}, 0.1, 0);
    EXPECT_DOUBLE_EQ(StateKelvara3D::getYouDamage(), 0.34);
    expectSimonByTheBandit();
    EXPECT_EQ(old.alive(), 0u) << old.aliveNames();
  }

  {
    SCOPED_TRACE("exit, then begin");
    const Levels saved{0.0, 0.4, 0.5, 0.3};
    town.useItem("sword", "Wield");
    ASSERT_EQ(StateKelvara3D::weapon, "sword");
    auto old = std::make_unique<OldWorld>(*town.state);
    town.driver.frames(2);
    town.driver.click("Exit game");
    ASSERT_TRUE(town.settle([&] {
      town.driver.frames();
      return town.driver.shell.navigator().depth() == 1;
    }));
    // On the splash page, with the test's own handles of the left page let go and the work the old world had
    // handed to the workers delivered (a model decoding when Exit came holds what it was for until it comes back,
    // however slow the machine), nothing of the old world lives.
    const std::weak_ptr<StateKelvara3D> leftState = town.state;
    town.page.reset();
    town.state.reset();
    town.driver.frames();
    ASSERT_TRUE(town.settle([] { return platform::WorkerPool::undeliveredInAll() == 0; }));
    town.game.loop.runUntilIdle();
    EXPECT_TRUE(leftState.expired());
    EXPECT_EQ(old->alive(), 0u) << old->aliveNames();
    // What a run that ended here saved last.
    for (const auto& [key, value] : {std::pair{"cloud", saved.cloud}, std::pair{"wind", saved.wind},
                                     std::pair{"rain", saved.rain}, std::pair{"fog", saved.fog}}) {
      town.store->set(key, value);
    }
    town.driver.frames();
    town.driver.click(Kelvara3DSplashPage::beginLabel);
    ASSERT_FALSE(town.driver.shell.navigator().pages().empty());
    town.page = std::dynamic_pointer_cast<Kelvara3DPage>(town.driver.shell.navigator().pages().back());
    ASSERT_TRUE(town.page);
    town.state = town.page->state();
    town.state->drawFrames = false;
    waitForWorld(false);
    // A fog of 0.3: near 2 + (0.1 - 2) x 0.5, far 60 + (4 - 60) x 0.5.
    expectWeatherShown(saved, 1.05, 32);
    EXPECT_TRUE(StateKelvara3D::weapon.empty());
    EXPECT_DOUBLE_EQ(StateKelvara3D::getYouDamage(), 0.34);
    expectSimonByTheBandit();
    EXPECT_EQ(old->alive(), 0u) << old->aliveNames();
  }
}

}  // namespace
}  // namespace kelvara3d
