// Memory across world starts in one process. The whole town is started headless (the GL plug-in's EGL back end at
// 960 x 600, the asset pack beside the program, OpenAL on its null device), a second of frames is drawn, and the
// page is left with "Exit game" back to the splash page and begun again with "Begin", as a player does; sixteen
// times. The player carries the hideout's sword, so every world takes an item into the inventory at its start. After
// each cycle, once the game page and its state are gone, the program prints the resident set (VmRSS of
// /proc/self/status), its growth over the cycle before and over the first cycle, and beside it the memory held in
// live allocated blocks. The process runs with the game's own start-up settings.
//
// Goal, on the resident set: every cycle stays within 50 MB of the first, and cycles 9 to 16 stay within 5 MB of the
// highest of cycles 3 to 8. The first bound catches a large loss at any point; the second lets the caches that a few
// worlds fill (glibc's heaps, Mesa's programs) settle over the first eight cycles, and fails a leak that goes on
// growing. The program exits with status 1 and names the bound it missed and the cycle.
//
// llvmpipe runs here without rasteriser threads (LP_NUM_THREADS=0 unless set): with them it keeps each drawn scene,
// with the buffers and textures it drew with, until it reuses that scene's slot, and a slot that only a busy stretch
// reaches keeps a left world's render target (about 10 MB here) for a few cycles at random, which says nothing of
// what the game itself keeps. Without them every scene is drawn and let go on the thread that flushes it. The game layer's clock is the virtual one: the second of
// frames is 25 frame steps run at once.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/Kelvara3DSplashPage.h"
#include "kelvara3d/Startup.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"

namespace {

using kelvara3d::Kelvara3DPage;
using kelvara3d::StateKelvara3D;

constexpr int kWidth = 960;
constexpr int kHeight = 600;
constexpr int kCycles = 16;
// Every cycle's resident set at most this far over the first cycle's.
constexpr double kOverFirstGoalMb = 50;
// Cycles [kSettledFrom, kCheckedFrom) fill what later worlds reuse; cycles from kCheckedFrom on stay within
// kOverSettledGoalMb of the highest of them (indices from 0, so cycles 3 to 8 and 9 to 16).
constexpr size_t kSettledFrom = 2;
constexpr size_t kCheckedFrom = 8;
constexpr double kOverSettledGoalMb = 5;
constexpr int kFrameMilliseconds = 40;
constexpr int kFramesPerCycle = 25;

// The resident set in MB, from VmRSS (kB) of /proc/self/status.
double residentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  throw std::runtime_error("world_restart_rss: no VmRSS in /proc/self/status");
}

// What the process holds in live allocated blocks, in MB: mallinfo2's bytes in use in the heaps and in blocks
// mapped on their own. Free memory that the allocator keeps does not count, unlike in VmRSS, so a growth here is
// memory that something still holds.
double heldMb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The splash page in a UI shell without a window at 960 x 600, the player carrying the hideout's sword.
class Game : public terravox_bench::HeadlessGame {
 public:
  Game() : HeadlessGame(kWidth, kHeight, {{"sword", true}}) {
    driver.shell.navigator().push(std::make_shared<kelvara3d::Kelvara3DSplashPage>());
  }

  // "Begin" on the splash page, then the world start until the one-second timer runs; a guided tour is ended as a
  // player who skips it.
  std::shared_ptr<StateKelvara3D> begin() {
    driver.frames(2);
    driver.click(kelvara3d::Kelvara3DSplashPage::beginLabel);
    const auto page = std::dynamic_pointer_cast<Kelvara3DPage>(driver.shell.navigator().pages().back());
    if (!page) throw std::runtime_error("world_restart_rss: \"Begin\" showed no game page");
    const auto state = page->state();
    waitForWorld(*state);
    if (state->world && state->world->firstStart) {
      const bool shown = settle(
          [&] {
            driver.frames();
            return state->guidanceController->isShowing();
          },
          std::chrono::milliseconds(kFrameMilliseconds));
      if (!shown) throw std::runtime_error("world_restart_rss: the guided tour never showed");
      state->guidanceController->stop();
    }
    return state;
  }

  // Frames drawn by the page's own frame loop, each followed by a UI frame.
  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      game.loop.advance(std::chrono::milliseconds(kFrameMilliseconds));
      driver.frames();
    }
  }

  // "Exit game", then the loop runs until the game page and its state have gone.
  void exit(const std::weak_ptr<StateKelvara3D>& state) {
    std::weak_ptr<platform::ui::Page> page = driver.shell.navigator().pages().back();
    driver.frames(2);
    driver.click("Exit game");
    const bool left = settle([&] {
      driver.frames();
      return page.expired() && state.expired();
    });
    if (!left) throw std::runtime_error("world_restart_rss: the game page was never left");
    game.loop.runUntilIdle();
  }
};

}  // namespace

int main() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LP_NUM_THREADS", "0", 0);
  kelvara3d::applyStartUpSettings();
  std::vector<double> resident;
  std::vector<double> held;
  std::vector<std::string> failures;
  {
    Game game;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      std::weak_ptr<StateKelvara3D> state;
      {
        const auto started = game.begin();
        if (started->inventoryNames.empty()) throw std::runtime_error("world_restart_rss: the sword is not carried");
        state = started;
      }
      game.play(kFramesPerCycle);
      game.exit(state);
      resident.push_back(residentMb());
      held.push_back(heldMb());
    }
    failures = game.failures();
  }

  platform::Console::print("");
  platform::Console::print("world starts in one process, " + std::to_string(kWidth) + " x " + std::to_string(kHeight) +
                           ", the whole town, left by \"Exit game\" and begun again");
  for (const auto& line : failures) platform::Console::print("  " + line);
  for (size_t i = 0; i < resident.size(); ++i) {
    const double growth = i == 0 ? 0 : resident[i] - resident[i - 1];
    platform::Console::print("  cycle " + std::to_string(i + 1) + ": VmRSS " + format("%.1f MB", resident[i]) +
                             ", growth " + format("%+.1f MB", growth) + " over the cycle before, " +
                             format("%+.1f MB", resident[i] - resident.front()) +
                             " over cycle 1; held in live blocks " + format("%.1f MB", held[i]) + ", growth " +
                             format("%+.1f MB", held[i] - held.front()));
  }

  const double highestOverFirst = *std::max_element(resident.begin(), resident.end()) - resident.front();
  const double settled = *std::max_element(resident.begin() + kSettledFrom, resident.begin() + kCheckedFrom);
  const double highestOverSettled = *std::max_element(resident.begin() + kCheckedFrom, resident.end()) - settled;
  const bool overFirstHolds = highestOverFirst <= kOverFirstGoalMb;
  const bool overSettledHolds = highestOverSettled <= kOverSettledGoalMb;
  platform::Console::print("goal: every cycle within 50 MB of cycle 1, highest " +
                           format("%+.1f MB", highestOverFirst) + "; " + (overFirstHolds ? "holds" : "MISSED"));
  platform::Console::print("goal: cycles 9-16 within 5 MB of the highest of cycles 3-8 (" + format("%.1f MB", settled) +
                           "), highest " + format("%+.1f MB", highestOverSettled) + "; " +
                           (overSettledHolds ? "holds" : "MISSED"));
  if (overFirstHolds && overSettledHolds) return 0;
  const auto highest = [&](size_t from) {
    return std::to_string(std::max_element(resident.begin() + static_cast<std::ptrdiff_t>(from), resident.end()) -
                          resident.begin() + 1);
  };
  if (!overFirstHolds) {
    platform::Console::print("world_restart_rss: cycle " + highest(0) + " is more than 50 MB over cycle 1");
  }
  if (!overSettledHolds) {
    platform::Console::print("world_restart_rss: cycle " + highest(kCheckedFrom) +
                             " is more than 5 MB over the highest of cycles 3-8");
  }
  return 1;
}
