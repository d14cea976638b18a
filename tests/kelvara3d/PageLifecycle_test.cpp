// The game's sound across focus changes and the page's close, on the fake audio back end: silence when the window
// leaves the foreground, the player's own sound choice when it returns, the default room's ambience restarted
// once, a close while connected that tells the server, stops the pulse and pays what was promised, and the ways
// of leaving the page while a close is still on its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PageObjects.h"
#include "kelvara3d/DefaultRoomAmbience.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/Kelvara3DSplashPage.h"
#include "kelvara3d/MyApp.h"
#include "platform/Console.h"
#include "platform/KeyValueStore.h"
#include "support/GameWorld.h"
#include "support/OnlineTestServer.h"
#include "support/RecordingAudio.h"
#include "support/RecordingGl.h"
#include "support/RecordingGlPlatform.h"
#include "support/TempFolder.h"
#include "support/UiDriver.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Mob.h"
#include "terravox/Model.h"
#include "terravox/Musics.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/System.h"
#include "terravox/Timer.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/client/Session.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/WebGLRenderer.h"

namespace kelvara3d {
namespace {

using platform::AppLifecycleState;
using Stored = platform::KeyValueStore::StoredValue;
using terravox_test::RecordingAudio;

class PageLifecycle : public kelvara3d_test::PageObjects {
 protected:
  PageLifecycle() {
    for (const char* path : {"sounds/field.mp3", "sounds/courtyard.mp3", "sounds/tavern.mp3"}) {
      audio.addSound(path, 4000);
    }
    Kelvara3DPage::roomdefaultsound11 = platform::AudioPlayer::create();
    Kelvara3DPage::roomdefaultsound12 = platform::AudioPlayer::create();
    Kelvara3DPage::roomdefaultsound21 = platform::AudioPlayer::create();
    Kelvara3DPage::roomdefaultsound22 = platform::AudioPlayer::create();
    StateKelvara3D::roomDefaultSoundsReady = true;
    state->loaded = true;
    // Outdoors in the fields by day.
    state->camera->position.set(200, 10, -500);
    state->camera->updateMatrixWorld();

    defaultRoom = terravox::Room::createRoom(350, 325);
    terravox::Room::setDistanceTrigger(defaultRoom, {.dist = 350});
    defaultRoom->extra["triggeronresume"] = true;
    ambience = std::make_shared<DefaultRoomAmbience>(state, defaultRoom);
    std::weak_ptr<DefaultRoomAmbience> weak = ambience;
    terravox::BaseObject::getDistanceTrigger(*defaultRoom)
        ->addEventListener("trigger", [weak](terravox::engine::Event& event) {
          if (const auto self = weak.lock()) self->onTrigger(event.action.isBool() && event.action.asBool());
        });
    tavern = terravox::Room::createRoom(200, 500, {.soundpath = "sounds/tavern.mp3", .volume = 0.5});
    terravox::Room::setDistanceTrigger(tavern, {.dist = 5});
  }
  ~PageLifecycle() override {
    StateKelvara3D::roomDefaultSoundsReady = false;
    StateKelvara3D::muteSetting = false;
    StateKelvara3D::musicMuteSetting = false;
    Kelvara3DPage::roomdefaultsound11.reset();
    Kelvara3DPage::roomdefaultsound12.reset();
    Kelvara3DPage::roomdefaultsound21.reset();
    Kelvara3DPage::roomdefaultsound22.reset();
  }

  static std::vector<std::shared_ptr<platform::AudioPlayer>> defaultPlayers() {
    return {Kelvara3DPage::roomdefaultsound11, Kelvara3DPage::roomdefaultsound12, Kelvara3DPage::roomdefaultsound21,
            Kelvara3DPage::roomdefaultsound22};
  }
  static int playingCount(const std::vector<std::shared_ptr<platform::AudioPlayer>>& players) {
    int count = 0;
    for (const auto& player : players) count += terravox::Sound::isPlaying(player) ? 1 : 0;
    return count;
  }
  static std::vector<std::shared_ptr<platform::AudioPlayer>> roomPlayers() {
    return {terravox::Room::backgroundsound11, terravox::Room::backgroundsound12, terravox::Room::backgroundsound21,
            terravox::Room::backgroundsound22};
  }
  // Walks into or out of the room as its trigger's test finds it: the side first, then the listeners.
  void enter(const std::shared_ptr<terravox::engine::Object3D>& room) {
    terravox::BaseObject::getDistanceTrigger(*room)->inside = true;
    terravox::BaseObject::getDistanceTrigger(*room)->trigger(true);
    settle();
  }
  static void leave(const std::shared_ptr<terravox::engine::Object3D>& room) {
    terravox::BaseObject::getDistanceTrigger(*room)->inside = false;
    terravox::BaseObject::getDistanceTrigger(*room)->trigger(false);
  }
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (const auto& printed : console.lines()) n += printed == line ? 1 : 0;
    return n;
  }

  platform::Console::Capture console;
  RecordingAudio audio;
  MyAppState app;
  std::shared_ptr<terravox::engine::Object3D> defaultRoom;
  std::shared_ptr<terravox::engine::Object3D> tavern;
  std::shared_ptr<DefaultRoomAmbience> ambience;
};

TEST_F(PageLifecycle, LeavingTheForegroundStopsTheAmbienceAndMutesEverything) {
  enter(defaultRoom);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  ASSERT_EQ(playingCount(defaultPlayers()), 2);

  app.didChangeAppLifecycleState(AppLifecycleState::inactive);
  EXPECT_EQ(terravox::System::appstate, AppLifecycleState::inactive);
  EXPECT_EQ(playingCount(defaultPlayers()), 0);
  EXPECT_TRUE(terravox::Sound::mute);
  EXPECT_TRUE(terravox::Musics::mute);
  EXPECT_EQ(count("weather mute"), 1u);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back(), "change state:inactive");
  // The next tick ends itself.
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  EXPECT_TRUE(terravox::BaseObject::getTimers(*defaultRoom).empty());
}

TEST_F(PageLifecycle, ResumingGivesBackThePlayersOwnSoundChoice) {
  struct Case {
    const char* name;
    bool mute;
    bool musicMute;
  };
  for (const Case& c :
       {Case{"sound on", false, false}, Case{"sound muted", true, false}, Case{"music muted", false, true}}) {
    SCOPED_TRACE(c.name);
    StateKelvara3D::muteSetting = c.mute;
    StateKelvara3D::musicMuteSetting = c.musicMute;
    StateKelvara3D::applyMuteSettings();
    console.clear();
    enter(tavern);
    ASSERT_EQ(playingCount(roomPlayers()), c.mute ? 0 : 2);

    app.didChangeAppLifecycleState(AppLifecycleState::inactive);
    EXPECT_EQ(playingCount(roomPlayers()), 0);
    app.didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_EQ(terravox::Sound::mute, c.mute);
    EXPECT_EQ(terravox::Musics::mute, c.musicMute);
    EXPECT_EQ(count(c.mute ? "weather mute" : "weather unmute"), c.mute ? 2u : 1u);
    EXPECT_EQ(playingCount(roomPlayers()), c.mute ? 0 : 2);
    // A tavern is no default room: resuming in it fires nothing.
    EXPECT_EQ(count("trigger room"), 0u);
    leave(tavern);
    page.world.advance(2000);
    terravox::Sound::update();
  }
}

// Settings' "Sound On" takes the path of a resume: off silences the weather's loops and the outdoor ambience too,
// a focus change meanwhile brings nothing back, and on again restores both.
TEST_F(PageLifecycle, SoundOffInTheSettingsSilencesWeatherAndAmbienceUntilItIsOnAgain) {
  audio.addSound("sounds/wind.mp3", 60000);
  audio.addSound("sounds/rain.mp3", 60000);
  ASSERT_TRUE(terravox::Weather::init(nullptr).isReady());
  terravox::Weather::setRain(0.5);
  const auto weatherPlayers = [] {
    return std::vector<std::shared_ptr<platform::AudioPlayer>>{terravox::Weather::rainsound1,
                                                               terravox::Weather::rainsound2};
  };
  enter(defaultRoom);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  ASSERT_EQ(playingCount(defaultPlayers()), 2);
  ASSERT_EQ(playingCount(weatherPlayers()), 2);
  const auto soundOn = [&](bool on) {
    StateKelvara3D::muteSetting = !on;
    state->audioHooks.apply();
  };

  soundOn(false);
  EXPECT_TRUE(terravox::Sound::mute);
  EXPECT_EQ(playingCount(defaultPlayers()), 0);
  EXPECT_EQ(playingCount(weatherPlayers()), 0);
  app.didChangeAppLifecycleState(AppLifecycleState::inactive);
  app.didChangeAppLifecycleState(AppLifecycleState::resumed);
  for (int tick = 0; tick < 3; ++tick) {
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    terravox::Sound::update();
    EXPECT_EQ(playingCount(defaultPlayers()), 0);
    EXPECT_EQ(playingCount(weatherPlayers()), 0);
  }

  soundOn(true);
  EXPECT_FALSE(terravox::Sound::mute);
  EXPECT_EQ(playingCount(weatherPlayers()), 2);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  EXPECT_EQ(playingCount(defaultPlayers()), 2);
  EXPECT_EQ(ambience->lastPath, "sounds/field.mp3");
  EXPECT_EQ(terravox::BaseObject::getTimers(*defaultRoom).size(), 1u);
}

// A world started with sound off: the room the player stands in was entered muted, so no loop of it ever played.
// Sound On starts what that place plays now, the room's own loop in a shop, the ambience outdoors, and once.
TEST_F(PageLifecycle, SoundOnAfterAMutedStartPlaysWhatThePlayersPlacePlaysNow) {
  struct Case {
    const char* name;
    bool inTavern;
    const char* loop;
  };
  for (const Case& c : {Case{"in a shop", true, "sounds/tavern.mp3"}, Case{"outdoors", false, "sounds/field.mp3"}}) {
    SCOPED_TRACE(c.name);
    StateKelvara3D::muteSetting = true;
    StateKelvara3D::applyMuteSettings();
    enter(defaultRoom);
    if (c.inTavern) enter(tavern);
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    ASSERT_EQ(playingCount(roomPlayers()) + playingCount(defaultPlayers()), 0);

    StateKelvara3D::muteSetting = false;
    state->audioHooks.apply();
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    const auto players = c.inTavern ? roomPlayers() : defaultPlayers();
    EXPECT_EQ(playingCount(players), 2);
    EXPECT_EQ(playingCount(c.inTavern ? defaultPlayers() : roomPlayers()), 0);
    for (const auto& player : players) {
      if (terravox::Sound::isPlaying(player)) {
        EXPECT_EQ(RecordingAudio::of(player).source, c.loop);
      }
    }
    // A focus change afterwards brings back the same pair, and no second one.
    app.didChangeAppLifecycleState(AppLifecycleState::inactive);
    app.didChangeAppLifecycleState(AppLifecycleState::resumed);
    page.world.advance(DefaultRoomAmbience::tickMilliseconds);
    EXPECT_EQ(playingCount(players), 2);
    EXPECT_EQ(playingCount(c.inTavern ? defaultPlayers() : roomPlayers()), 0);

    if (c.inTavern) leave(tavern);
    page.world.advance(2000);
    terravox::Sound::update();
  }
}

TEST_F(PageLifecycle, ResumingOutdoorsRestartsTheAmbienceOnce) {
  enter(defaultRoom);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  app.didChangeAppLifecycleState(AppLifecycleState::inactive);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  app.didChangeAppLifecycleState(AppLifecycleState::resumed);
  EXPECT_EQ(count("trigger room"), 1u);
  EXPECT_EQ(count("in default--"), 2u);
  EXPECT_EQ(terravox::BaseObject::getTimers(*defaultRoom).size(), 1u);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  EXPECT_EQ(playingCount(defaultPlayers()), 2);
  EXPECT_EQ(ambience->lastPath, "sounds/field.mp3");
}

TEST_F(PageLifecycle, CloseWhileConnectedTellsTheServerStopsThePulseAndPaysWhatWasPromised) {
  terravox_test::OnlineTestServer server;
  state->_session = std::make_shared<terravox::Session>(
      terravox::Session::Options{server.origin(), std::chrono::seconds(10), size_t{1} << 20});
  StateKelvara3D::onlineState = 2;
  StateKelvara3D::playerName = "Ada";
  const auto finish = [&](const platform::Future<void>& future) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!future.isReady()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never ended";
      page.world.loop.runUntilIdle();
      std::this_thread::yield();
    }
  };
  finish(state->clientInterval());
  ASSERT_EQ(StateKelvara3D::onlineState, 3);

  enter(defaultRoom);
  page.world.advance(DefaultRoomAmbience::tickMilliseconds);
  terravox::Mob::running = true;
  terravox::You::immobile = true;
  terravox::You::immobileturn = true;
  state->canAttack = false;
  terravox::Config::poolObjects.push_back(nullptr);
  state->setGold(state->gold + 100, 20);
  state->_timer = terravox::Timer::periodic(1000, [] {});
  state->animate();
  const int frames = state->frameCount;

  finish(state->close(false));
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().back().position.dump(), R"({"name":"Ada","commands":["disconnect"]})");
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  EXPECT_FALSE(state->_timer->isActive());
  EXPECT_FALSE(state->loaded);
  EXPECT_FALSE(terravox::Mob::running);
  EXPECT_DOUBLE_EQ(state->gold, 200);
  EXPECT_EQ(saved("gold"), Stored(200.0));
  EXPECT_EQ(playingCount(defaultPlayers()), 0);
  EXPECT_TRUE(terravox::Sound::mute);
  EXPECT_TRUE(terravox::Musics::mute);
  EXPECT_FALSE(terravox::You::immobile);
  EXPECT_FALSE(terravox::You::immobileturn);
  EXPECT_TRUE(state->canAttack);
  EXPECT_TRUE(terravox::Config::poolObjects.empty());
  EXPECT_EQ(count("close"), 1u);
  // The frame loop has ended and the promised gold is not paid twice.
  page.world.advance(30'000);
  EXPECT_EQ(state->frameCount, frames);
  EXPECT_DOUBLE_EQ(state->gold, 200);

  StateKelvara3D::playerName.clear();
  server.release();
}

// A game page over the splash page, as after "Begin", with a world loaded (no GL: the plug-in gives no texture) and
// 100 gold promised in 20 s; online with a server that holds the disconnect until the test lets it answer. The
// rig keeps the page and its state only weakly, so a close that went on with a freed state would show under the
// sanitizers.
struct LeavingRig {
  explicit LeavingRig(bool online) {
    platform::KeyValueStore::setShared(store);
    driver.shell.navigator().push(std::make_shared<Kelvara3DSplashPage>());
    auto shown = std::make_shared<Kelvara3DPage>();
    const auto state = shown->state();
    state->screenSize = std::pair{1440.0, 900.0};
    state->width = 1440;
    state->height = 900;
    state->loaded = true;
    if (online) {
      state->_session = std::make_shared<terravox::Session>(
          terravox::Session::Options{server.origin(), std::chrono::seconds(10), size_t{1} << 20});
      server.script({.body = "", .hold = true});
      StateKelvara3D::onlineState = 3;
      StateKelvara3D::playerName = "Ada";
    }
    state->setGold(state->gold + 100, 20);
    driver.shell.navigator().push(shown);
    driver.frames();
    page = shown;
    this->state = state;
  }
  ~LeavingRig() {
    server.release();
    StateKelvara3D::onlineState = 0;
    StateKelvara3D::playerName.clear();
    platform::KeyValueStore::setShared(nullptr);
  }

  // A click once windows that just appeared have settled, then whatever it started, without moving the clock.
  void click(const std::string& labelOrTooltip) {
    driver.frames(2);
    driver.click(labelOrTooltip);
    game.loop.runUntilIdle();
    driver.frames();
  }
  // Lets the held disconnect answer and runs the loop until the game page is gone and its state freed.
  bool leave() {
    server.release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!page.expired() || !state.expired()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (game.loop.runUntilIdle() == 0) std::this_thread::yield();
      driver.frames();
    }
    game.loop.runUntilIdle();
    driver.frames(2);
    return true;
  }

  terravox_test::GameWorld game;
  std::shared_ptr<terravox_test::RecordingGlPlatform> glPlatform =
      terravox_test::RecordingGlPlatform::install(std::nullopt);
  terravox_test::TempFolder folder;
  std::shared_ptr<platform::KeyValueStore> store =
      std::make_shared<platform::KeyValueStore>(folder.path() / "store.json");
  terravox_test::OnlineTestServer server;
  platform::Console::Capture console;
  terravox_test::UiDriver driver{1440, 900};
  std::weak_ptr<Kelvara3DPage> page;
  std::weak_ptr<StateKelvara3D> state;
};

TEST(LeavingThePage, ASecondWayOutWhileTheFirstCloseWaitsEndsOnOneSplashPage) {
  enum class Then { nothing, exit, resetGame, restart };
  struct Case {
    const char* name;
    bool online;
    Then then;
    // Whether the store is cleared in the end; otherwise it holds the promised gold.
    bool cleared;
  };
  for (const Case& c : {
           Case{"exit while the disconnect is on its way", true, Then::nothing, false},
           Case{"a double click on exit", true, Then::exit, false},
           Case{"exit, then reset game", true, Then::resetGame, true},
           Case{"exit, then restart", true, Then::restart, false},
           Case{"reset game alone, offline", false, Then::resetGame, true},
       }) {
    SCOPED_TRACE(c.name);
    LeavingRig rig(c.online);
    if (c.online) {
      rig.click("Exit game");
      ASSERT_EQ(rig.driver.shell.navigator().depth(), 2u) << "the page waits for the disconnect";
    }
    if (c.then == Then::exit) rig.click("Exit game");
    if (c.then == Then::resetGame) {
      rig.click("Settings");
      rig.click("Reset Game");
      rig.click("Ok");
    }
    if (c.then == Then::restart) {
      rig.state.lock()->restart = true;
      rig.click("Restart");
    }

    ASSERT_TRUE(rig.leave()) << "the page never left";
    EXPECT_EQ(rig.driver.shell.navigator().depth(), 1u);
    EXPECT_TRUE(rig.driver.shows(Kelvara3DSplashPage::beginLabel));
    const auto lines = rig.console.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "close"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "restart"), 0) << "no new world starts on a page that leaves";
    if (c.online) {
      size_t disconnects = 0;
      for (const auto& request : rig.server.requests()) {
        disconnects += request.position.dump() == R"({"name":"Ada","commands":["disconnect"]})" ? 1 : 0;
      }
      EXPECT_EQ(disconnects, 1u);
    }
    if (c.cleared) {
      EXPECT_TRUE(rig.store->keys().empty()) << "the promised gold came after the store was cleared";
      // The next start is a first start, with a new player's gold.
      auto next = Kelvara3DPage::createState();
      auto loading = next->loadSavedState();
      rig.game.loop.runUntilIdle();
      ASSERT_TRUE(loading.isReady());
      EXPECT_DOUBLE_EQ(next->gold, 100);
      EXPECT_FALSE(rig.store->contains("posx"));
    } else {
      EXPECT_EQ(rig.store->get("gold"), Stored(200.0));
    }
  }
}

// The page's renderer keeps living GL objects in a context that outlives the page: after a world start (the town's
// districts left out) drawn once, with its sky, terrain, sea, shadows and the page's multisampled target, and a
// torch that was drawn with its highlight and then taken into the inventory (out of the scene, kept only by its
// button), closing and leaving the page deletes every GL object the renderer made.
TEST(LeavingThePage, EveryGlObjectTheWorldMadeIsDeletedWhenThePageIsLeft) {
  terravox_test::GameWorld game;
  terravox_test::TempFolder folder;
  const auto store = std::make_shared<platform::KeyValueStore>(folder.path() / "store.json");
  platform::KeyValueStore::setShared(store);
  terravox_test::RecordingAudio audio;
  audio.addSound("sounds/bag.mp3", 1000);
  terravox_test::RecordingGl gl;
  auto state = Kelvara3DPage::createState();
  state->width = 320;
  state->height = 200;
  state->districtsToPlace = 0;
  state->drawFrames = false;
  state->renderer = std::make_unique<terravox::engine::WebGLRenderer>(
      gl, platform::ValueMap{{"width", 320.0}, {"height", 200.0}, {"antialias", true}});
  state->renderer->shadowMap.enabled = true;
  state->renderTarget = std::make_shared<terravox::engine::WebGLMultisampleRenderTarget>(
      320, 200, std::make_shared<terravox::engine::WebGLRenderTargetOptions>(platform::ValueMap{{"format", 1023}}));
  state->renderTarget->samples = 4;
  state->renderer->setRenderTarget(state->renderTarget);
  const auto finish = [&](const auto& future) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!future.isReady()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never ended";
      if (game.loop.runUntilIdle() == 0) std::this_thread::yield();
    }
  };
  finish(state->initPage());
  ASSERT_TRUE(state->loaded);
  // The sky dome shows in the camera's view.
  state->renderer->render(state->scene, state->camera);
  ASSERT_GT(gl.count("createBuffer"), 0u);
  ASSERT_GT(gl.count("createTexture"), 0u);

  // A torch two units before the eye, drawn with its highlight, then taken.
  auto loading = terravox::Model::createModel("assets/models/torch.glb");
  finish(loading);
  const auto torch = loading.get();
  state->scene->add(torch);
  terravox::engine::Vector3 ahead(0, 0, -2);
  torch->position.copy(state->camera->position).add(ahead.applyQuaternion(state->camera->quaternion));
  state->setGetObject(torch);
  state->setPickupObject(torch, "torch", state->dropWieldButton("torch", torch, "icons/torch.png"));
  const size_t buffersBefore = gl.count("createBuffer");
  state->renderer->render(state->scene, state->camera);
  ASSERT_GT(gl.count("createBuffer"), buffersBefore) << "the torch was not drawn";
  terravox::BaseObject::getTouchTrigger(*torch)->triggermenu(platform::Value());
  ASSERT_EQ(state->inventoryNames, std::vector<std::string>{"torch"});
  ASSERT_EQ(torch->parent(), nullptr);

  finish(state->close(false));
  state->dispose();
  struct Pair {
    const char* made;
    const char* deleted;
  };
  for (const Pair& kind :
       {Pair{"createBuffer", "deleteBuffer"}, Pair{"createTexture", "deleteTexture"},
        Pair{"createFramebuffer", "deleteFramebuffer"}, Pair{"createRenderbuffer", "deleteRenderbuffer"},
        Pair{"createVertexArray", "deleteVertexArray"}, Pair{"createShader", "deleteShader"},
        Pair{"createProgram", "deleteProgram"}}) {
    SCOPED_TRACE(kind.made);
    EXPECT_EQ(gl.count(kind.deleted), gl.count(kind.made));
  }
  platform::KeyValueStore::setShared(nullptr);
}

}  // namespace
}  // namespace kelvara3d
