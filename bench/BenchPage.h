#pragma once

// The game page of the benchmarks that start the world: the page on the headless back end with the asset pack
// beside the program, the measuring conditions, a clock for real time and glFinish of the loaded GL library.

#include <dlfcn.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessGame.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/KeyValueStore.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"
#include "support/UiDriver.h"
#include "terravox/Camera.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace terravox_bench {

using Clock = std::chrono::steady_clock;
using kelvara3d::StateKelvara3D;

// The measuring conditions, unless the environment already says otherwise: two llvmpipe threads on two cores,
// and no sound device. The two cores are the first two of those the program was given (taskset), so that runs side
// by side can be put on cores of their own; a program given two or fewer keeps them.
inline void setMeasuringConditions() {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  cpu_set_t given;
  CPU_ZERO(&given);
  if (sched_getaffinity(0, sizeof given, &given) != 0 || CPU_COUNT(&given) <= 2) return;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int core = 0; core < CPU_SETSIZE && CPU_COUNT(&cores) < 2; ++core) {
    if (CPU_ISSET(core, &given)) CPU_SET(core, &cores);
  }
  sched_setaffinity(0, sizeof cores, &cores);
}

// The value written with a printf pattern that takes one double.
inline std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

inline double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// glFinish of the library the GL binding has loaded.
inline void glFinishNow() {
  using Finish = void (*)();
  static const Finish finish = [] {
    for (const char* name : {"libGL.so.1", "libOpenGL.so.0"}) {
      if (void* library = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
        if (void* symbol = dlsym(library, "glFinish")) return reinterpret_cast<Finish>(symbol);
      }
    }
    throw std::runtime_error("benchmark: glFinish not found in the loaded GL library");
  }();
  finish();
}

// The game page on the GL plug-in's headless back end at the given size, its key-value store in a temporary folder, a
// UI shell without a window and the game layer's virtual loop: timers stay put, so the frames measured are the
// ones this program asks for. The page's console lines are kept, not printed.
class BenchPage : public HeadlessGame {
 public:
  BenchPage(int width, int height) : HeadlessGame(width, height) {
    page = std::make_shared<kelvara3d::Kelvara3DPage>();
    state = page->state();
    // The moment "Begin" would push the page.
    begun = Clock::now();
    driver.shell.navigator().push(page);
  }
  ~BenchPage() {
    auto closing = state->close(false);
    game.loop.runUntilIdle();
    state->dispose();
    game.loop.runUntilIdle();
  }
  BenchPage(const BenchPage&) = delete;
  BenchPage& operator=(const BenchPage&) = delete;

  // Starts the page and answers the start-up in seconds as the page reports it ("time to load"), timed with a real
  // clock; afterwards the game clock is the virtual one again.
  double start() {
    const auto origin = Clock::now();
    terravox::System::setMillisecondsSource([origin] {
      return static_cast<int64_t>(milliseconds(Clock::now() - origin)) + terravox_test::GameWorld::startMilliseconds;
    });
    waitForWorld(*state);
    terravox::System::setMillisecondsSource([this] { return game.now(); });
    double seconds = -1;
    for (const auto& line : console.lines()) {
      if (line.rfind("time to load", 0) == 0) seconds = std::stod(line.substr(12));
    }
    if (seconds < 0) throw std::runtime_error("benchmark: the start printed no load time");
    return seconds;
  }

  // Puts the player on the ground at the view, at noon, and lets hiding by distance (every tenth frame) catch up.
  void look(double x, double y, double heading) {
    terravox::Space::worldToLocalSurfaceObj(state->camera, x, y, terravox::Camera::cameraoffset);
    terravox::Camera::setTurn(heading);
    terravox::Time::setTime(12);
    for (int i = 0; i < 20; ++i) frame();
  }

  // One frame: the page's frame steps (its render step included), then glFinish.
  void frame() {
    state->animate();
    glFinishNow();
    // What the frame posted (the texture update's answer) is delivered outside the measured time.
    game.loop.runUntilIdle();
  }
  double timedFrame() {
    const auto start = Clock::now();
    state->animate();
    glFinishNow();
    const auto end = Clock::now();
    game.loop.runUntilIdle();
    return milliseconds(end - start);
  }

  std::shared_ptr<kelvara3d::Kelvara3DPage> page;
  std::shared_ptr<StateKelvara3D> state;
  Clock::time_point begun;
};

}  // namespace terravox_bench
