// The page's one-second heartbeat over a store in a temporary folder: the edge slow-down, deaths from falls off the
// high rock, what is saved standing still, the tint under the sea, the hoof beats, the frame rate, and rest while
// the window is not in the foreground.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PageObjects.h"
#include "platform/Console.h"
#include "support/RecordingAudio.h"
#include "terravox/Camera.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/engine/scenes/Fog.h"

namespace kelvara3d {
namespace {

using Stored = platform::KeyValueStore::StoredValue;

class Heartbeat : public kelvara3d_test::PageObjects {
 protected:
  Heartbeat() {
    audio.addSound("sounds/die.mp3", 1000);
    terravox::Weather::rain = 0.25;
    terravox::Weather::wind = 0.5;
    terravox::Weather::cloud = 0.75;
    terravox::Weather::fog = 0.3;
    state->scene->fog = std::make_shared<terravox::engine::Fog>(0xFFFFFF, 1.0, 500.0);
  }

  void placeAt(double x, double y, double height) {
    state->camera->position.set(x, height, -y);
    state->camera->updateMatrixWorld();
  }
  void beat() {
    state->heartbeat();
    settle();
  }

  size_t deaths() const {
    size_t n = 0;
    for (const auto& line : console.lines()) n += line == "fell to death" ? 1 : 0;
    return n;
  }

  platform::Console::Capture console;
  terravox_test::RecordingAudio audio;
};

TEST_F(Heartbeat, NearTheMapEdgesThePlayerSlowsDownToAStandstill) {
  struct Case {
    double x, y, factor;
  };
  for (const Case& c :
       {Case{2.5, 300, 0.25}, Case{0, 300, 0}, Case{695.5, 300, 0.25}, Case{3, 646, 0.3}, Case{300, 300, 0.5}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    placeAt(c.x, c.y, 1);
    beat();
    EXPECT_NEAR(terravox::You::speedfactor, c.factor, 1e-12);
  }
}

TEST_F(Heartbeat, ADropOfMoreThanTwoAndAHalfOnTheRockBetweenTwoMovingBeatsKills) {
  // The first move has no height to compare with.
  placeAt(431, 270, 10);
  beat();
  ASSERT_EQ(deaths(), 0u);

  // A drop of exactly 2.5 is survived.
  placeAt(432, 270, 7.5);
  beat();
  EXPECT_EQ(deaths(), 0u);
  EXPECT_DOUBLE_EQ(state->health, 1.0);

  // Standing still, then 2.6 lower: compared with the last beat that moved.
  beat();
  placeAt(433, 270, 4.9);
  beat();
  EXPECT_EQ(deaths(), 1u);
  EXPECT_DOUBLE_EQ(state->health, 0.0);
  EXPECT_EQ(saved("health"), Stored(0.0));
  EXPECT_TRUE(terravox::You::immobile) << "the death view";
  EXPECT_EQ(toasts.texts(), std::vector<std::string>{"You fall to your death"});
  // The flight to the chapel starts 10 s later and ends 35 s after that at the Resurrection button.
  page.world.advance(44'999);
  EXPECT_FALSE(state->showResurrection);
  page.world.advance(1);
  EXPECT_TRUE(state->showResurrection);

  // The dead do not fall to their death again.
  placeAt(434, 270, 1);
  beat();
  EXPECT_EQ(deaths(), 1u);
}

TEST_F(Heartbeat, StandingStillSavesHeadingHourAndWeatherButNotThePlace) {
  // Without fog, which would clear the clouds.
  terravox::Weather::fog = 0;
  placeAt(200, 500, 1);
  beat();
  ASSERT_TRUE(store->contains("posx"));
  store->remove("posx");
  store->remove("posy");
  terravox::Camera::turn = 33;
  terravox::Time::hour = 7.5;
  beat();
  EXPECT_FALSE(state->moved);
  EXPECT_FALSE(saved("posx"));
  EXPECT_FALSE(saved("posy"));
  EXPECT_EQ(saved("turn"), Stored(33.0));
  EXPECT_EQ(saved("time"), Stored(7.5));
  EXPECT_EQ(saved("rain"), Stored(0.25));
  EXPECT_EQ(saved("wind"), Stored(0.5));
  EXPECT_EQ(saved("cloud"), Stored(0.75));
  EXPECT_EQ(saved("fog"), Stored(0.0));

  placeAt(201, 499, 1);
  beat();
  EXPECT_TRUE(state->moved);
  EXPECT_EQ(saved("posx"), Stored(201.0));
  EXPECT_EQ(saved("posy"), Stored(499.0));
}

TEST_F(Heartbeat, UnderTheSeaTheViewIsTintedUntilTheNextBeatAbove) {
  placeAt(200, 500, -2);
  beat();
  const auto& fog = *state->scene->fog;
  EXPECT_DOUBLE_EQ(fog.near, 0.1);
  EXPECT_DOUBLE_EQ(fog.far.toDouble(), 8.0);
  EXPECT_EQ(fog.color->getHex(), 0x064273);
  ASSERT_TRUE(state->scene->background);
  EXPECT_EQ(state->scene->background->getHex(), 0x064273);

  // Above the sea again: the fog of level 0.3 and the background its grey.
  placeAt(200, 500, 1);
  beat();
  EXPECT_NEAR(fog.near, 1.05, 1e-9);
  EXPECT_NEAR(fog.far.toDouble(), 32, 1e-9);
  EXPECT_EQ(state->scene->background->getHex(), fog.color->getHex());
  EXPECT_NE(fog.color->getHex(), 0x064273);
}

TEST_F(Heartbeat, HoofBeatsAreLoudWhileMovingAndFaintStandingStill) {
  terravox_test::RecordingAudio audio;
  state->horseridingclop = platform::AudioPlayer::create();
  state->riding = true;
  placeAt(200, 500, 1);
  beat();
  EXPECT_DOUBLE_EQ(state->horseridingclop->volume(), 0.5);
  beat();
  EXPECT_DOUBLE_EQ(state->horseridingclop->volume(), 0.01);
  state->horseridingclop.reset();
}

// Hoof beats whose audio device is gone the first time the volume is set.
class FailingOnceClop : public terravox_test::RecordingAudio::Player {
 public:
  FailingOnceClop() : Player(nullptr) {}
  void setVolume(double volume) override {
    if (!failed_) {
      failed_ = true;
      throw std::runtime_error("the audio device is gone");
    }
    Player::setVolume(volume);
  }

 private:
  bool failed_ = false;
};

TEST_F(Heartbeat, AnErrorInsideTheBeatIsPrintedUnderItsNameAndTheNextSecondBeatsAgain) {
  state->horseridingclop = std::make_shared<FailingOnceClop>();
  state->riding = true;
  placeAt(200, 500, 1);
  state->oneSecondTick();
  settle();
  std::vector<std::string> failures;
  for (const auto& line : console.lines())
    if (line.find("failed") != std::string::npos) failures.push_back(line);
  EXPECT_EQ(failures, std::vector<std::string>{"heartbeat failed: the audio device is gone"});
  EXPECT_EQ(state->beatCount, 0) << "the beat ended at the error";

  state->oneSecondTick();
  settle();
  EXPECT_EQ(state->beatCount, 1);
  EXPECT_DOUBLE_EQ(state->horseridingclop->volume(), 0.01);
  state->horseridingclop.reset();
}

TEST_F(Heartbeat, TheFrameCountBecomesTheRateAndTheTenFrameCountRestartsEveryTenthBeat) {
  for (int beatNumber = 1; beatNumber <= 10; ++beatNumber) {
    state->frameCount = 20 + beatNumber;
    state->frameCount10 = 5;
    beat();
    EXPECT_EQ(state->fps, 20 + beatNumber);
    EXPECT_EQ(state->frameCount, 0);
    EXPECT_EQ(state->frameCount10, beatNumber == 10 ? 0 : 5);
  }
}

TEST_F(Heartbeat, NothingHappensWhileTheWindowIsNotInTheForeground) {
  for (auto appstate : {platform::AppLifecycleState::inactive, platform::AppLifecycleState::paused}) {
    SCOPED_TRACE(platform::appLifecycleStateName(appstate));
    terravox::System::appstate = appstate;
    state->fps = 7;
    state->frameCount = 30;
    placeAt(430, 270, -5);
    beat();
    EXPECT_EQ(state->fps, 7);
    EXPECT_EQ(state->beatCount, 0);
    EXPECT_TRUE(store->keys().empty());
    EXPECT_EQ(state->scene->fog->near, 1.0);
  }
}

}  // namespace
}  // namespace kelvara3d
