// What is heard: the game's sound classes on a real OpenAL Soft loopback device whose mix the test renders into
// memory, with short WAV files the test writes.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/AssetBundle.h"
#include "platform/AudioDevice.h"
#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"

namespace terravox {
namespace {

constexpr int rate = 48000;
// One frame of the game loop between two renders.
constexpr int64_t frameMilliseconds = 10;
constexpr size_t frameFrames = rate * frameMilliseconds / 1000;

class LoopbackTest : public ::testing::Test {
 protected:
  LoopbackTest() {
    platform::AssetBundle::setShared(std::make_shared<platform::AssetBundle>(folder.path()));
    device = platform::AudioDevice::openLoopback(rate);
    platform::AudioPlayer::setBackend(device);
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    Camera::init(camera, 800, 600);
  }
  ~LoopbackTest() override {
    world.resetAll();
    platform::AudioPlayer::setBackend(nullptr);
    platform::AssetBundle::setShared(nullptr);
  }

  // A stereo 16-bit WAV of `seconds` whose both channels take `sample(frame)`.
  void writeWav(const std::string& path, double seconds, double (*sample)(size_t)) {
    const std::filesystem::path file = folder.path() / "assets" / path;
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = static_cast<float>(sample(i));
    sf_writef_float(out, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(out);
  }

  // Runs `frames` game frames: each steps the clock and the fades, then mixes its 10 ms. Returns the left channel.
  std::vector<float> run(size_t frames) {
    std::vector<float> left;
    for (size_t f = 0; f < frames; ++f) {
      Sound::update();
      const std::vector<float> mix = device->render(frameFrames);
      for (size_t i = 0; i < frameFrames; ++i) left.push_back(mix[i * platform::AudioDevice::renderChannels]);
      world.advance(frameMilliseconds);
    }
    return left;
  }

  static float peak(const std::vector<float>& samples, size_t from, size_t to) {
    float top = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) top = std::max(top, std::abs(samples[i]));
    return top;
  }

  terravox_test::TempFolder folder;
  std::shared_ptr<platform::AudioDevice> device;
  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
};

TEST_F(LoopbackTest, ARoomLoopWithAClickAtItsStartClicksEverySecondFromItsTwoPlayers) {
  // 2 s of silence with a 1 ms click at the start: the pair's players, half a loop apart, click 1 s apart.
  writeWav("sounds/click.wav", 2.0, [](size_t i) { return i < rate / 1000 ? 0.8 : 0.0; });
  Room::init();
  const auto room = Room::createRoom(100, 100, {.soundpath = "sounds/click.wav", .volume = 1.0});
  Room::setDistanceTrigger(room, {.dist = 5});
  camera->position.set(100, 0.35, -100);
  BaseObject::update();
  ASSERT_EQ(You::room, room);

  const std::vector<float> mix = run(450);
  // Onsets: the first sample above a quarter of the loudest one after at least 100 ms below it. The click at 0 s
  // comes at fade volume 0 and is not heard.
  const float threshold = peak(mix, 0, mix.size()) / 4;
  ASSERT_GT(threshold, 0.05f);
  std::vector<size_t> onsets;
  for (size_t i = 0; i < mix.size(); ++i) {
    if (std::abs(mix[i]) < threshold) continue;
    if (onsets.empty() || i - onsets.back() > rate / 10) onsets.push_back(i);
  }
  ASSERT_EQ(onsets.size(), 4u);
  // The mixer ramps each volume change over a few samples, which can move a threshold crossing by a little;
  // 2 ms is far below the 1 s being checked and far above that ramp.
  for (size_t k = 0; k < onsets.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(static_cast<double>(onsets[k]), static_cast<double>((k + 1) * rate), rate * 0.002);
  }
}

TEST_F(LoopbackTest, AFadeOutHalvesTheMixAtItsMidpointAndSilencesItAtItsEnd) {
  writeWav("sounds/tone.wav", 1.0,
           [](size_t i) { return 0.5 * std::sin(2 * std::numbers::pi * 480.0 * static_cast<double>(i) / rate); });
  const auto player = platform::AudioPlayer::create();
  Sound::play("sounds/tone.wav", 1.0, {.loop = true, .sound = player});
  const std::vector<float> before = run(20);
  const float full = peak(before, frameFrames * 10, before.size());
  ASSERT_GT(full, 0.1f);

  Sound::fadeOut(player, 2);
  const std::vector<float> fading = run(210);
  // The frame that starts 1 s into the fade plays at volume 0.5; within it the volume steps by at most one
  // frame's 0.005, and the tone's 480 Hz gives several whole periods per 10 ms, so its peak is the amplitude.
  const float middle = peak(fading, 100 * frameFrames, 101 * frameFrames);
  EXPECT_NEAR(middle / full, 0.5, 0.02);
  EXPECT_EQ(player->state(), platform::AudioPlayer::State::Stopped);
  EXPECT_EQ(peak(fading, 202 * frameFrames, fading.size()), 0.0f);
}

TEST_F(LoopbackTest, OpenAlPlaysDecodedFilesToTheirEndAndReportsFilesItCannotRead) {
  writeWav("sounds/beep.wav", 0.5, [](size_t i) { return i % 100 < 50 ? 0.3 : -0.3; });
  folder.write("assets/sounds/broken.wav", std::string("RIFF, but nothing a decoder can read"));
  for (const std::string path : {"sounds/missing.wav", "sounds/broken.wav"}) {
    SCOPED_TRACE(path);
    platform::Console::Capture capture;
    const auto result = Sound::play(path, 1.0);
    EXPECT_EQ(result.get(), -1.0);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(path), std::string::npos) << capture.lines()[0];
  }
  ASSERT_EQ(Sound::soundpool.size(), 1u);

  EXPECT_EQ(Sound::play("sounds/beep.wav", 1.0).get(), 0.5);
  ASSERT_EQ(Sound::soundpool.size(), 1u);
  const auto player = Sound::soundpool[0];
  EXPECT_EQ(player->state(), platform::AudioPlayer::State::Playing);
  const std::vector<float> mix = run(60);
  EXPECT_GT(peak(mix, 0, 40 * frameFrames), 0.1f);
  EXPECT_EQ(peak(mix, 51 * frameFrames, mix.size()), 0.0f);
  EXPECT_EQ(player->state(), platform::AudioPlayer::State::Completed);
}

}  // namespace
}  // namespace terravox
