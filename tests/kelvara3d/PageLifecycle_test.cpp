// The game's sound across focus changes and the page's close, on the fake audio back end: silence when the window
// leaves the foreground, the player's own sound choice when it returns, the default room's ambience restarted
// once, and a close while connected that tells the server, stops the pulse and pays what was promised.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PageObjects.h"
#include "kelvara3d/DefaultRoomAmbience.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/MyApp.h"
#include "platform/Console.h"
#include "support/OnlineTestServer.h"
#include "support/RecordingAudio.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Mob.h"
#include "terravox/Musics.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/System.h"
#include "terravox/Timer.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/client/Session.h"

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
  void enter(const std::shared_ptr<terravox::engine::Object3D>& room) {
    terravox::BaseObject::getDistanceTrigger(*room)->trigger(true);
    settle();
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
    terravox::BaseObject::getDistanceTrigger(*tavern)->trigger(false);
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

}  // namespace
}  // namespace kelvara3d
