// Measures a frame of the game page with the town, headless at 1440 x 900 on its 4-sample render target, from two
// places: the default start and the ride hub, at noon. A frame is every per-frame update of the page and its render
// step up to the texture update, then glFinish. Beside each town frame the same page draws an empty scene, in
// alternating rounds, and the program prints both medians and their ratio. Our own work per frame is the same
// frame on the counting gl object of the benchmarks (its programs report the uniforms and attributes that the real
// driver reports for the same sources, so the renderer uploads what it would upload), measured with Google
// Benchmark. The start-up (from the world start to the loaded page, as the page itself reports it with a real
// clock) is the median of five fresh pages. Every town district that exists is placed. Over the timed town frames
// the program also counts the minor page faults and the system time of the whole process (llvmpipe's threads
// included) and prints both per frame: memory the allocator hands back to the system and takes again each frame
// shows there.
//
// Run it as LP_NUM_THREADS=2 taskset -c 0,1 town_frame_bench; the program sets both itself when they are unset, so
// a plain run measures the same. It applies the game's own start-up settings, so it measures the process a player
// runs. Goals: our work under 2 ms, the whole frame on llvmpipe under 100 ms and the start-up under 3 s, each a
// median.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchPage.h"
#include "CountingGl.h"
#include "RatioReporter.h"
#include "kelvara3d/Startup.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/VirtualJoystick.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

namespace {

using kelvara3d::StateKelvara3D;
using terravox::engine::WebGLRenderer;
using terravox_bench::BenchPage;
using terravox_bench::Clock;
using terravox_bench::format;
using terravox_bench::glFinishNow;
using terravox_bench::milliseconds;
using terravox_gl::OpenGLContextDesktop;

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kActiveUniforms = 35718;
constexpr int kActiveAttributes = 35721;
constexpr int kLinkStatus = 35714;

constexpr double kOwnWorkGoalMs = 2;
constexpr double kWholeFrameGoalMs = 100;
constexpr double kStartUpGoalS = 3;
constexpr int kStartUps = 5;
constexpr int kRounds = 15;

// A place to look from: world x, y and heading.
struct View {
  std::string name;
  double x;
  double y;
  double heading;
};
const std::vector<View>& views() {
  static const std::vector<View> list{{"default start", 379.08, 338.82, 100}, {"ride hub", 385.54, 279.69, 0}};
  return list;
}

// The counting gl object whose programs answer queries as the real driver does for the same sources: each program
// linked here is also compiled and linked on the real context (once, at set-up), and the program's queries are
// asked of that twin. Everything else only counts.
class MirroredCountingGl : public terravox_bench::CountingGl {
 public:
  explicit MirroredCountingGl(std::shared_ptr<OpenGLContextDesktop> real) : real_(std::move(real)) {}
  ~MirroredCountingGl() override {
    for (const auto& [program, twin] : twins_) real_->deleteProgram(twin);
  }
  MirroredCountingGl(const MirroredCountingGl&) = delete;
  MirroredCountingGl& operator=(const MirroredCountingGl&) = delete;

  uint32_t createShader(int type) override {
    const uint32_t shader = CountingGl::createShader(type);
    shaderTypes_[shader] = type;
    return shader;
  }
  void shaderSource(uint32_t shader, const std::string& source) override {
    CountingGl::shaderSource(shader, source);
    sources_[shader] = source;
  }
  void attachShader(uint32_t program, uint32_t shader) override {
    CountingGl::attachShader(program, shader);
    attached_[program].push_back(shader);
  }
  void bindAttribLocation(uint32_t program, int index, const std::string& name) override {
    CountingGl::bindAttribLocation(program, index, name);
    bound_[program].emplace_back(index, name);
  }
  void linkProgram(uint32_t program) override {
    CountingGl::linkProgram(program);
    const uint32_t twin = real_->createProgram();
    for (const uint32_t shader : attached_[program]) {
      const uint32_t realShader = real_->createShader(shaderTypes_[shader]);
      real_->shaderSource(realShader, sources_[shader]);
      real_->compileShader(realShader);
      real_->attachShader(twin, realShader);
      // Goes with its program.
      real_->deleteShader(realShader);
    }
    for (const auto& [index, name] : bound_[program]) real_->bindAttribLocation(twin, index, name);
    real_->linkProgram(twin);
    twins_[program] = twin;
  }
  int getProgramParameter(uint32_t program, int name) override {
    CountingGl::getProgramParameter(program, name);
    if (name == kActiveUniforms || name == kActiveAttributes || name == kLinkStatus) {
      return real_->getProgramParameter(twin(program), name);
    }
    return CountingGl::getProgramParameter(program, name);
  }
  terravox_gl::ActiveInfo getActiveUniform(uint32_t program, int index) override {
    CountingGl::getActiveUniform(program, index);
    return real_->getActiveUniform(twin(program), index);
  }
  terravox_gl::ActiveInfo getActiveAttrib(uint32_t program, int index) override {
    CountingGl::getActiveAttrib(program, index);
    return real_->getActiveAttrib(twin(program), index);
  }
  int getUniformLocation(uint32_t program, const std::string& name) override {
    CountingGl::getUniformLocation(program, name);
    return real_->getUniformLocation(twin(program), name);
  }
  int getAttribLocation(uint32_t program, const std::string& name) override {
    CountingGl::getAttribLocation(program, name);
    return real_->getAttribLocation(twin(program), name);
  }
  // Limits and extensions are those of the real context.
  platform::Value getParameter(int name) override { return real_->getParameter(name); }
  std::vector<std::string> getExtension(const std::string& name) override { return real_->getExtension(name); }

 private:
  uint32_t twin(uint32_t program) const {
    const auto found = twins_.find(program);
    return found == twins_.end() ? 0 : found->second;
  }

  std::shared_ptr<OpenGLContextDesktop> real_;
  std::map<uint32_t, int> shaderTypes_;
  std::map<uint32_t, std::string> sources_;
  std::map<uint32_t, std::vector<uint32_t>> attached_;
  std::map<uint32_t, std::vector<std::pair<int, std::string>>> bound_;
  std::map<uint32_t, uint32_t> twins_;
};

// While it lives, the page draws an empty scene instead of the town; everything else of the frame stays.
class EmptyScene {
 public:
  explicit EmptyScene(StateKelvara3D& state) : state_(state), town_(state.scene) {
    state_.scene = std::make_shared<terravox::engine::Scene>();
  }
  ~EmptyScene() { state_.scene = town_; }
  EmptyScene(const EmptyScene&) = delete;
  EmptyScene& operator=(const EmptyScene&) = delete;

 private:
  StateKelvara3D& state_;
  std::shared_ptr<terravox::engine::Scene> town_;
};

// While it lives, the page's render step draws with a renderer of its own on the counting gl object, into a 4-sample
// target of the same size, and skips the plug-in's flush and texture update; the rest of the step (the drawn-frame
// work of the world, the joystick and the world updates after drawing) is the page's own.
class CountingFrames {
 public:
  explicit CountingFrames(StateKelvara3D& state) : state_(state), gl_(state.glRender->gl()) {
    renderer_ = std::make_unique<WebGLRenderer>(
        gl_, platform::ValueMap{{"width", kWidth}, {"height", kHeight}, {"antialias", true}});
    renderer_->setPixelRatio(1);
    renderer_->setSize(kWidth, kHeight);
    renderer_->shadowMap.enabled = true;
    auto options = std::make_shared<terravox::engine::WebGLRenderTargetOptions>(platform::ValueMap{{"format", 1023}});
    target_ = std::make_shared<terravox::engine::WebGLMultisampleRenderTarget>(kWidth, kHeight, options);
    target_->samples = 4;
    renderer_->setRenderTarget(target_);
    for (auto& step : state_.frameSteps) {
      if (step.name != "render") continue;
      pageRender_ = step.run;
      step.run = [this](StateKelvara3D& state, double) {
        renderer_->render(state.scene, state.camera);
        if (state.world) state.world->frameDrawn();
        const double renderDelta = state.clock->getDelta();
        if (state.joystick) state.joystick->update(renderDelta);
        for (const auto& update : state.renderUpdates) update.run(state, renderDelta);
      };
    }
    if (!pageRender_) throw std::runtime_error("town_frame_bench: the page has no render step");
  }
  ~CountingFrames() {
    for (auto& step : state_.frameSteps) {
      if (step.name == "render") step.run = pageRender_;
    }
  }
  CountingFrames(const CountingFrames&) = delete;
  CountingFrames& operator=(const CountingFrames&) = delete;

  int64_t calls() const { return gl_.calls(); }
  void resetCalls() { gl_.resetCalls(); }

 private:
  StateKelvara3D& state_;
  MirroredCountingGl gl_;
  std::unique_ptr<WebGLRenderer> renderer_;
  std::shared_ptr<terravox::engine::WebGLMultisampleRenderTarget> target_;
  std::function<void(StateKelvara3D&, double)> pageRender_;
};

// What the program reports per view.
struct ViewResult {
  double ownTown = 0;
  double ownEmpty = 0;
  double wholeTown = 0;
  double wholeEmpty = 0;
  double wholeRatio = 0;
  int64_t callsPerFrame = 0;
  double faultsPerFrame = 0;
  double systemMsPerFrame = 0;
};

// The process's minor page faults and system time so far, all threads together.
struct Usage {
  double faults = 0;
  double systemMs = 0;
};
Usage usageNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {static_cast<double>(usage.ru_minflt),
          static_cast<double>(usage.ru_stime.tv_sec) * 1000 + static_cast<double>(usage.ru_stime.tv_usec) / 1000};
}

// Our work per frame (counting gl), the town's or the empty scene's, for Google Benchmark.
void ownWork(benchmark::State& run, BenchPage& page, bool empty) {
  std::unique_ptr<EmptyScene> emptied = empty ? std::make_unique<EmptyScene>(*page.state) : nullptr;
  // The first frame of an empty scene makes its own renderer state; a frame is measured once it exists.
  page.state->animate();
  for (auto _ : run) page.state->animate();
  page.game.loop.runUntilIdle();
}

std::string verdict(bool holds) {
  return holds ? "holds" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  kelvara3d::applyStartUpSettings();
  terravox_bench::setMeasuringConditions();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<double> startUps;
  std::vector<std::string> startFailures;
  std::map<std::string, ViewResult> results;
  RatioReporter reporter;
  {
    for (int i = 0; i < kStartUps - 1; ++i) {
      BenchPage page(kWidth, kHeight);
      startUps.push_back(page.start());
    }
    BenchPage page(kWidth, kHeight);
    startUps.push_back(page.start());
    startFailures = page.failures();

    // Whole frames on llvmpipe: town and empty scene in alternating rounds.
    for (const View& view : views()) {
      page.look(view.x, view.y, view.heading);
      std::vector<double> town;
      std::vector<double> empty;
      std::vector<double> ratios;
      Usage townUsage;
      for (int round = 0; round < kRounds; ++round) {
        const Usage before = usageNow();
        const double ours = page.timedFrame();
        const Usage after = usageNow();
        townUsage.faults += after.faults - before.faults;
        townUsage.systemMs += after.systemMs - before.systemMs;
        double theirs = 0;
        {
          EmptyScene emptied(*page.state);
          theirs = page.timedFrame();
        }
        town.push_back(ours);
        empty.push_back(theirs);
        ratios.push_back(ours / theirs);
      }
      ViewResult& result = results[view.name];
      result.wholeTown = medianOf(town);
      result.wholeEmpty = medianOf(empty);
      result.wholeRatio = medianOf(ratios);
      result.faultsPerFrame = townUsage.faults / kRounds;
      result.systemMsPerFrame = townUsage.systemMs / kRounds;
    }

    // Our own work per frame, view by view.
    for (const View& view : views()) {
      page.look(view.x, view.y, view.heading);
      CountingFrames counting(*page.state);
      // The first frames make the counting renderer's programs and buffers.
      for (int i = 0; i < 3; ++i) page.state->animate();
      counting.resetCalls();
      page.state->animate();
      results[view.name].callsPerFrame = counting.calls();
      for (const bool empty : {false, true}) {
        benchmark::RegisterBenchmark(((empty ? "EmptyOwnWork/" : "TownOwnWork/") + view.name).c_str(),
                                     [&page, empty](benchmark::State& run) { ownWork(run, page, empty); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
      }
      benchmark::RunSpecifiedBenchmarks(&reporter);
      benchmark::ClearRegisteredBenchmarks();
    }
    benchmark::Shutdown();
  }

  const double startUp = medianOf(startUps);
  platform::Console::print("");
  platform::Console::print("town frame at " + std::to_string(kWidth) + " x " + std::to_string(kHeight) +
                           ", 4 samples, LP_NUM_THREADS=" + std::getenv("LP_NUM_THREADS") + ", two cores");
  for (const auto& line : startFailures) platform::Console::print("  start-up: " + line);
  bool allHold = true;
  for (const View& view : views()) {
    ViewResult& result = results[view.name];
    result.ownTown = reporter.time("TownOwnWork/" + view.name);
    result.ownEmpty = reporter.time("EmptyOwnWork/" + view.name);
    const bool ownHolds = result.ownTown < kOwnWorkGoalMs;
    const bool wholeHolds = result.wholeTown < kWholeFrameGoalMs;
    allHold = allHold && ownHolds && wholeHolds;
    platform::Console::print(view.name + ":");
    platform::Console::print("  our work per frame (counting gl), median: " + format("%.3f ms", result.ownTown) +
                             " (empty scene " + format("%.3f ms", result.ownEmpty) + ", " +
                             std::to_string(result.callsPerFrame) + " gl calls per town frame); goal < 2 ms " +
                             verdict(ownHolds));
    platform::Console::print("  whole frame on llvmpipe, median: " + format("%.1f ms", result.wholeTown) +
                             "; empty scene " + format("%.1f ms", result.wholeEmpty) + "; ratio " +
                             format("%.2f", result.wholeRatio) + "; goal < 100 ms " + verdict(wholeHolds));
    platform::Console::print(
        "  per town frame on llvmpipe, mean: " + format("%.0f minor page faults", result.faultsPerFrame) + ", " +
        format("%.1f ms system time", result.systemMsPerFrame));
  }
  const bool startHolds = startUp < kStartUpGoalS;
  allHold = allHold && startHolds;
  platform::Console::print("start-up from the world start to loaded, median of " + std::to_string(kStartUps) + ": " +
                           format("%.3f s", startUp) + "; goal < 3 s " + verdict(startHolds));
  platform::Console::print(allHold ? "every goal holds" : "not every goal holds");
  return 0;
}
