// Measures the way from "Begin" to the first frame of the real scene, headless at 1440 x 900 on the page's 4-sample
// render target, with every town district placed: the time from the page's push to the world being loaded, to the
// first frame shown and to the first frame shown with the sun and sky at the world's hour; the first frame's own
// time and the programs it had to build; and, as the reference, an ordinary frame of the same view (one with
// nothing left to ready ahead: a frame that builds or readies nothing, as most frames of play are). Then a walk
// through the town (ten frames at each point, so that hiding by distance catches up) reports its slowest frame
// beside the ordinary one and the walk's median frame, the programs built on the way and the draws of shown frames
// that used a program, material and target formats for the first time (where a driver finishes a program for its
// state: the stalls a player meets), and the whole time of the warm-up passes the frames' reading ahead ran on the way
// (median, 95th percentile and slowest; each finished with glFinish on both sides, so that it holds the pass's own
// drawing and nothing of the shown frame's). Each start-up figure is the median of three fresh pages.
//
// Run it as LP_NUM_THREADS=2 taskset -c 0,1 first_frame_bench; the program sets both itself when they are unset.
// Each start runs in a process of its own with an empty shader cache of its own (MESA_SHADER_CACHE_DIR), so every
// start compiles as a player's first run does, and what one start readies is not found by the next.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPage.h"
#include "RatioReporter.h"
#include "kelvara3d/Startup.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "terravox/Camera.h"
#include "terravox/DrawAhead.h"
#include "terravox/Space.h"
#include "terravox/Time.h"
#include "terravox/engine/renderers/WebGLRenderer.h"

namespace {

using terravox_bench::BenchPage;
using terravox_bench::Clock;
using terravox_bench::format;
using terravox_bench::glFinishNow;
using terravox_bench::milliseconds;

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kStartUps = 3;
constexpr int kFramesPerPoint = 10;
// The sun body waits this far below the world until the hour first places it.
constexpr double kUnplacedSunDepth = -700000;

// The walk: world x, y of the places passed, from the default start through the market to the upper town; points
// in between every few units.
struct Place {
  double x;
  double y;
};
const std::vector<Place>& route() {
  static const std::vector<Place> places{
      {379.08, 338.82}, {385.54, 279.69}, {400.0, 285.0}, {415.0, 280.0}, {432.6, 272.96}};
  return places;
}
constexpr double kStep = 4;

// What the shown frames of one start did, timed from the page's push.
struct StartRecord {
  double loadedMs = -1;
  double firstFrameMs = -1;
  double firstFrameOwnMs = -1;
  double realSceneMs = -1;
  size_t programsBeforeFirst = 0;
  size_t programsAfterFirst = 0;
};

bool sunPlaced() {
  return terravox::Time::sun && terravox::Time::sun->position.y != kUnplacedSunDepth;
}

size_t programCount(const kelvara3d::StateKelvara3D& state) {
  return state.renderer ? state.renderer->programCache.programs.size() : 0;
}

// Wraps the page's render step so that every shown frame is finished (glFinish) and the first ones are recorded.
void recordFrames(BenchPage& page, StartRecord& record) {
  for (auto& step : page.state->frameSteps) {
    if (step.name != "render") continue;
    step.run = [&page, &record, render = step.run](kelvara3d::StateKelvara3D& state, double delta) {
      const bool first = record.firstFrameMs < 0;
      const bool real = sunPlaced();
      if (first) record.programsBeforeFirst = programCount(state);
      const auto start = Clock::now();
      render(state, delta);
      glFinishNow();
      const auto end = Clock::now();
      if (first) {
        record.firstFrameMs = milliseconds(end - page.begun);
        record.firstFrameOwnMs = milliseconds(end - start);
        record.programsAfterFirst = programCount(state);
      }
      if (real && record.realSceneMs < 0) record.realSceneMs = milliseconds(end - page.begun);
    };
  }
}

// Wraps the page's reading-ahead step so that, while `recording`, the whole time of every call that ran a warm-up
// pass (it made at least one render call) is kept: the GL work queued before it is finished before the timed span,
// the pass's own within it.
struct PassRecord {
  bool recording = false;
  std::vector<double> times;
};
void recordPasses(BenchPage& page, PassRecord& record) {
  for (auto& step : page.state->renderUpdates) {
    if (step.name != "DrawAhead.update") continue;
    step.run = [&record, update = step.run](kelvara3d::StateKelvara3D& state, double delta) {
      if (!record.recording || !state.renderer) {
        update(state, delta);
        return;
      }
      glFinishNow();
      const int64_t rendersBefore = state.renderer->info.render.frame;
      const auto start = Clock::now();
      update(state, delta);
      glFinishNow();
      const auto end = Clock::now();
      if (state.renderer->info.render.frame != rendersBefore) record.times.push_back(milliseconds(end - start));
    };
  }
}

// The value below which the share `fraction` of the values lie (nearest rank); 0 for none.
double percentileOf(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Runs frames until the first frame of the real scene has been shown (or 50 frames have passed).
void showUntilReal(BenchPage& page, const StartRecord& record) {
  for (int i = 0; i < 50 && record.realSceneMs < 0; ++i) page.frame();
}

// An ordinary frame of the current view: one timed once the frames' reading ahead has readied every view of the
// place (or 100 frames have passed), so that it holds neither a first draw nor a warm-up pass.
double ordinaryFrame(BenchPage& page) {
  for (int i = 0; i < 100 && terravox::DrawAhead::pending(); ++i) page.frame();
  page.frame();
  return page.timedFrame();
}

// What one start measured; the start's process writes it to its parent as text.
struct StartFigures {
  double loaded = 0;
  double firstFrame = 0;
  double firstFrameOwn = 0;
  double realScene = 0;
  double firstPrograms = 0;
  double ordinary = 0;
  std::vector<std::string> failures;
  // The walk (the last start only): each frame's time and whether it drew a combination of program, material and
  // target for the first time.
  std::vector<double> walkTimes;
  std::vector<bool> walkFirstDrawn;
  double walkPrograms = 0;
  double walkFirstDraws = 0;
  // The whole time of each warm-up pass run during the walk.
  std::vector<double> walkPasses;

  std::string write() const {
    std::ostringstream out;
    out.precision(17);
    out << loaded << ' ' << firstFrame << ' ' << firstFrameOwn << ' ' << realScene << ' ' << firstPrograms << ' '
        << ordinary << ' ' << walkPrograms << ' ' << walkFirstDraws << ' ' << walkTimes.size() << ' '
        << walkPasses.size() << '\n';
    for (size_t i = 0; i < walkTimes.size(); ++i) out << walkTimes[i] << ' ' << walkFirstDrawn[i] << '\n';
    for (const double pass : walkPasses) out << pass << '\n';
    for (const auto& line : failures) out << line << '\n';
    return out.str();
  }
  static StartFigures read(const std::string& text) {
    std::istringstream in(text);
    StartFigures figures;
    size_t walkFrames = 0;
    size_t walkPasses = 0;
    in >> figures.loaded >> figures.firstFrame >> figures.firstFrameOwn >> figures.realScene >> figures.firstPrograms >>
        figures.ordinary >> figures.walkPrograms >> figures.walkFirstDraws >> walkFrames >> walkPasses;
    for (size_t i = 0; i < walkFrames; ++i) {
      double time = 0;
      bool first = false;
      in >> time >> first;
      figures.walkTimes.push_back(time);
      figures.walkFirstDrawn.push_back(first);
    }
    for (size_t i = 0; i < walkPasses; ++i) {
      double time = 0;
      in >> time;
      figures.walkPasses.push_back(time);
    }
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) figures.failures.push_back(line);
    return figures;
  }
};

StartFigures measureStart(bool walk) {
  StartFigures figures;
  BenchPage page(kWidth, kHeight);
  StartRecord record;
  recordFrames(page, record);
  PassRecord passes;
  recordPasses(page, passes);
  page.start();
  record.loadedMs = milliseconds(Clock::now() - page.begun);
  showUntilReal(page, record);
  figures.loaded = record.loadedMs;
  figures.firstFrame = record.firstFrameMs;
  figures.firstFrameOwn = record.firstFrameOwnMs;
  figures.realScene = record.realSceneMs;
  figures.firstPrograms = static_cast<double>(record.programsAfterFirst - record.programsBeforeFirst);
  // The walk begins a few frames on, as a player may start walking.
  for (int i = 0; i < 3; ++i) page.frame();
  if (!walk) {
    figures.ordinary = ordinaryFrame(page);
    return figures;
  }
  const double startTurn = terravox::Camera::turn;
  figures.failures = page.failures();
  const size_t programsBefore = programCount(*page.state);
  const int64_t firstDrawsBefore = page.state->renderer->firstDraws();
  const std::vector<Place>& places = route();
  passes.recording = true;
  for (size_t leg = 0; leg + 1 < places.size(); ++leg) {
    const Place& from = places[leg];
    const Place& to = places[leg + 1];
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kStep)));
    const double heading = std::atan2(to.x - from.x, to.y - from.y) * 180 / std::acos(-1);
    for (int i = 0; i < steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      terravox::Space::worldToLocalSurfaceObj(page.state->camera, from.x + t * (to.x - from.x),
                                              from.y + t * (to.y - from.y), terravox::Camera::cameraoffset);
      terravox::Camera::setTurn(heading);
      for (int frame = 0; frame < kFramesPerPoint; ++frame) {
        const int64_t firstDrawsNow = page.state->renderer->firstDraws();
        figures.walkTimes.push_back(page.timedFrame());
        figures.walkFirstDrawn.push_back(page.state->renderer->firstDraws() > firstDrawsNow);
      }
    }
  }
  passes.recording = false;
  figures.walkPasses = passes.times;
  figures.walkPrograms = static_cast<double>(programCount(*page.state) - programsBefore);
  figures.walkFirstDraws = static_cast<double>(page.state->renderer->firstDraws() - firstDrawsBefore);
  // The reference of this start, back at its first view once the walk is done.
  terravox::Space::worldToLocalSurfaceObj(page.state->camera, places.front().x, places.front().y,
                                          terravox::Camera::cameraoffset);
  terravox::Camera::setTurn(startTurn);
  figures.ordinary = ordinaryFrame(page);
  return figures;
}

// Runs one start in a child process with a shader cache of its own, and reads back what it measured.
StartFigures measureStartAlone(bool walk) {
  terravox_test::TempFolder cache;
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("benchmark: no pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("benchmark: fork failed");
  if (child == 0) {
    close(channel[0]);
    setenv("MESA_SHADER_CACHE_DIR", cache.path().c_str(), 1);
    const std::string text = measureStart(walk).write();
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t step = ::write(channel[1], text.data() + written, text.size() - written);
      if (step <= 0) _exit(1);
      written += static_cast<size_t>(step);
    }
    close(channel[1]);
    // The child leaves without running the destructors of the state it shares with the parent.
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
    throw std::runtime_error("benchmark: a start failed in its process");
  }
  return StartFigures::read(text);
}

}  // namespace

int main() {
  kelvara3d::applyStartUpSettings();
  setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
  terravox_bench::setMeasuringConditions();

  std::vector<double> loaded;
  std::vector<double> firstFrame;
  std::vector<double> firstFrameOwn;
  std::vector<double> realScene;
  std::vector<double> firstPrograms;
  std::vector<double> ordinary;
  StartFigures walked;
  for (int run = 0; run < kStartUps; ++run) {
    const bool walk = run + 1 == kStartUps;
    StartFigures figures = measureStartAlone(walk);
    loaded.push_back(figures.loaded);
    firstFrame.push_back(figures.firstFrame);
    firstFrameOwn.push_back(figures.firstFrameOwn);
    realScene.push_back(figures.realScene);
    firstPrograms.push_back(figures.firstPrograms);
    ordinary.push_back(figures.ordinary);
    if (walk) walked = std::move(figures);
  }
  const std::vector<double>& walkTimes = walked.walkTimes;
  const double slowestWalkFrame = walkTimes.empty() ? 0 : *std::max_element(walkTimes.begin(), walkTimes.end());

  // The walk's frames slower than three ordinary frames; those without a first draw waited for the reading ahead
  // or drew a heavier view.
  size_t slow = 0;
  size_t slowFirstDrawn = 0;
  for (size_t i = 0; i < walkTimes.size(); ++i) {
    if (walkTimes[i] <= 3 * medianOf(ordinary)) continue;
    ++slow;
    if (walked.walkFirstDrawn[i]) ++slowFirstDrawn;
  }

  using platform::Console;
  Console::print("");
  Console::print("from Begin to the first frame at " + std::to_string(kWidth) + " x " + std::to_string(kHeight) +
                 ", 4 samples, LP_NUM_THREADS=" + std::getenv("LP_NUM_THREADS") + ", two cores, medians of " +
                 std::to_string(kStartUps) + " starts, each with an empty shader cache");
  for (const auto& line : walked.failures) Console::print("  start-up: " + line);
  Console::print("  Begin to loaded: " + format("%.2f s", medianOf(loaded) / 1000));
  Console::print("  Begin to the first frame shown: " + format("%.2f s", medianOf(firstFrame) / 1000));
  Console::print("  Begin to the first frame of the real scene (sun and sky at the hour): " +
                 format("%.2f s", medianOf(realScene) / 1000));
  Console::print("  the first frame itself: " + format("%.0f ms", medianOf(firstFrameOwn)) + ", building " +
                 format("%.0f", medianOf(firstPrograms)) + " programs; an ordinary frame " +
                 format("%.0f ms", medianOf(ordinary)) + "; ratio " +
                 format("%.1f", medianOf(firstFrameOwn) / medianOf(ordinary)));
  Console::print("  walk through the town: " + std::to_string(walkTimes.size()) + " frames, slowest " +
                 format("%.0f ms", slowestWalkFrame) + " (" + format("%.1f", slowestWalkFrame / medianOf(ordinary)) +
                 " ordinary frames), median " + format("%.0f ms", medianOf(walkTimes)) + " (slowest " +
                 format("%.1f", slowestWalkFrame / medianOf(walkTimes)) + " times), " +
                 format("%.0f", walked.walkPrograms) + " programs built, " + format("%.0f", walked.walkFirstDraws) +
                 " draws of shown frames with a program, material and target not drawn before; " +
                 std::to_string(slow) + " frames slower than 3 ordinary frames, " + std::to_string(slowFirstDrawn) +
                 " of them with such a draw");
  const std::vector<double>& passes = walked.walkPasses;
  Console::print("  warm-up passes on the walk: " + std::to_string(passes.size()) + ", each whole (its nested passes " +
                 "and shadow maps included): median " + format("%.1f ms", medianOf(passes)) + ", 95th percentile " +
                 format("%.1f ms", percentileOf(passes, 0.95)) + ", slowest " +
                 format("%.1f ms", passes.empty() ? 0 : *std::max_element(passes.begin(), passes.end())));
  return 0;
}
