#pragma once

// The game layer's test seams in one fixture: a virtual event loop that the game's timers and delays run on, the
// game's millisecond clock following that loop, scripted random numbers, and every static list of the game layer
// emptied before and after each test.
//
// The game's random generator starts from a fixed seed instead of the system's, so that the draws a test does not
// script repeat from run to run: 1522, or the number in the environment variable TV_TEST_SEED. In a test program
// that links terravox_test_game, a failed test prints the seed (SeedPrinter.cpp), so that its run can be replayed
// with the same draws.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/WorkerPool.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Light.h"
#include "terravox/Maps.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Musics.h"
#include "terravox/PlainDelays.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/Weather.h"
#include "terravox/You.h"

namespace terravox_test {

class GameWorld {
 public:
  // Where the game's clock stands when the loop's virtual time is 0: a wall-clock-like value, so that code which
  // mixes milliseconds and seconds would show it.
  static constexpr int64_t startMilliseconds = 1'700'000'000'000;

  // The seed when the environment names none.
  static constexpr uint64_t defaultSeed = 1522;

  GameWorld() : loop(platform::EventLoop::ClockKind::Virtual) {
    seeded = true;
    resetAll();
    terravox::System::setMillisecondsSource([this] { return now(); });
  }
  ~GameWorld() { resetAll(); }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // The game's clock: whole milliseconds, following the loop's virtual time.
  int64_t now() const {
    return startMilliseconds +
           std::chrono::duration_cast<std::chrono::milliseconds>(loop.now().time_since_epoch()).count();
  }
  // Moves the virtual time on, running every timer and delay that falls due on the way.
  void advance(int64_t milliseconds) { loop.advance(std::chrono::milliseconds(milliseconds)); }
  void scriptRandoms(std::vector<double> values) { terravox::Math::setScriptedRandoms(std::move(values)); }

  // Runs the loop until `done` holds or `limit` of real time has passed, for work that finishes on other threads;
  // answers whether it holds. With a `step`, the virtual clock moves on by it whenever the loop has nothing to
  // run and no worker job is left undelivered, so how much game time passes does not hang on the workers' speed.
  bool settle(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(0),
              std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (loop.runUntilIdle() > 0) continue;
      if (step.count() > 0 && platform::WorkerPool::undeliveredInAll() == 0) {
        loop.advance(step);
      } else {
        std::this_thread::yield();
      }
    }
    return true;
  }

  static void resetAll() {
    terravox::PlainDelays::cancelAll();
    terravox::Space::reset();
    terravox::Space::framecount = 0;
    terravox::Space::walloffset = 0;
    terravox::Camera::reset();
    terravox::You::reset();
    terravox::Time::reset();
    terravox::Texture::reset();
    terravox::Light::reset();
    terravox::Math::seed(seed());
    terravox::System::reset();
    terravox::BaseObject::reset();
    terravox::Mob::reset();
    terravox::Sound::reset();
    terravox::Room::reset();
    terravox::Musics::reset();
    terravox::Maps::reset();
    terravox::Weather::reset();
  }

  // The random generator's seed for this run: TV_TEST_SEED when set, else `defaultSeed`. Throws
  // std::invalid_argument when TV_TEST_SEED is not a whole number.
  static uint64_t seed() {
    const char* text = std::getenv("TV_TEST_SEED");
    if (text == nullptr || *text == '\0') return defaultSeed;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || *text == '-') {
      throw std::invalid_argument(std::string("TV_TEST_SEED must be a whole number, not \"") + text + "\"");
    }
    return value;
  }

  // Whether a GameWorld was made in this process, so that the seed has been in use.
  static inline bool seeded = false;

  platform::EventLoop loop;
};

}  // namespace terravox_test
