// Measures the per-frame update of the object pools while the player walks: 5 pools of 2,000 places each (10
// copies per pool), the player moving 1.1 units along x every frame, so that every frame does work and every fifth
// frame (5.5 units from the last full sort) re-selects the nearest places from all of them. Ours (Config's pools)
// selects the nearest `poolsize` places without ordering the rest; the reference is the update written plainly, a
// full std::sort of all places with the distance computed in the comparator, and otherwise the same steps on its
// own copies. Before timing, both walk the whole route and must put every copy at the same place on every frame
// (the places' distance sums are all distinct, so the order of the nearest is unique). Afterwards it prints our time
// over the reference's, from the runs and from alternating rounds, and whether a moving frame, full sorts
// included, takes under 1 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/Config.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PoolObject.h"
#include "terravox/Space.h"

namespace {

namespace engine = terravox::engine;
using terravox::Config;
using terravox::ObjectExtra;
using terravox::PoolObject;
using terravox::Position;

constexpr int poolCount = 5;
constexpr int placesPerPool = 2000;
constexpr int poolSize = 10;
constexpr double step = 1.1;
// The walk goes from x 100 to x 600 and back, at y 320, for ever.
constexpr int framesPerLeg = 454;

double routeX(long frame) {
  const long phase = frame % (2 * framesPerLeg);
  return phase < framesPerLeg ? 100 + step * static_cast<double>(phase)
                              : 100 + step * static_cast<double>(2 * framesPerLeg - phase);
}
constexpr double routeY = 320;

// The update as first written: a full sort of every place with the metric in the comparator.
struct ReferencePool {
  std::shared_ptr<PoolObject> pool;

  void update(double x, double y) {
    PoolObject& p = *pool;
    if (p.positions.empty()) return;
    const auto nearer = [x, y](const std::shared_ptr<Position>& a, const std::shared_ptr<Position>& b) {
      return std::fabs(a->position.x - x) + std::fabs(a->position.y - y) <
             std::fabs(b->position.x - x) + std::fabs(b->position.y - y);
    };
    const size_t front = std::min<size_t>(static_cast<size_t>(p.poolsize), p.positions.size());
    if (std::fabs(x - p.lastsortx) > 5 || std::fabs(y - p.lastsorty) > 5 ||
        static_cast<double>(p.positions.size()) < 3.0 * static_cast<double>(p.poolsize)) {
      std::sort(p.positions.begin(), p.positions.end(), nearer);
      p.lastsortx = x;
      p.lastsorty = y;
    } else {
      std::sort(p.positions.begin(), p.positions.begin() + static_cast<long>(front), nearer);
    }
    if (p.maxdistance != 0) {
      const Position& first = *p.positions.front();
      if (std::hypot(first.position.x - x, first.position.y - y) >= p.maxdistance) return;
    }
    for (size_t j = static_cast<size_t>(p.poolsize); j < p.positions.size(); ++j) {
      Position& place = *p.positions[j];
      if (!place.object) continue;
      ObjectExtra::remove(*place.object, ObjectExtra::hasPosition);
      place.object = nullptr;
    }
    size_t searchStart = 0;
    for (size_t j = 0; j < front; ++j) {
      Position& place = *p.positions[j];
      if (place.object) continue;
      size_t k = searchStart;
      while (k < p.objects.size() && ObjectExtra::has(*p.objects[k], ObjectExtra::hasPosition)) ++k;
      if (k == p.objects.size()) continue;
      const auto& copy = p.objects[k];
      ObjectExtra::setBool(*copy, ObjectExtra::hasPosition, true);
      place.object = copy;
      Config::setScaleTurn(*ObjectExtra::getNode(*copy, ObjectExtra::object3d), place.positionjson, *copy);
      terravox::Space::worldToLocalSurfaceObj(copy, place.position.x, place.position.y, place.position.z);
      copy->visible = true;
      searchStart = k + 1;
    }
  }
};

struct World {
  std::vector<ReferencePool> reference;
  long ourFrame = 0;
  long referenceFrame = 0;
};

World& world() {
  static World w;
  return w;
}

// Two pools over the same places: one in Config's list, one for the reference. Places are spread over the town
// with distinct distance sums from any point of the route.
void build() {
  std::mt19937 random(1522);
  std::uniform_real_distribution<double> coordinate(0, 700);
  auto templateNode = std::make_shared<engine::Object3D>();
  templateNode->extra.set(ObjectExtra::object,
                          platform::ValueMap{{"type", "model"}, {"s", 0.005}, {"t", 0}, {"filename", "x.glb"}});
  const platform::ValueMap entry{{"name", "tree"}, {"rs", 0.25}, {"rt", 360.0}};
  for (int i = 0; i < poolCount; ++i) {
    auto ours = std::make_shared<PoolObject>(poolSize, 0.0, "tree" + std::to_string(i));
    auto theirs = std::make_shared<PoolObject>(poolSize, 0.0, ours->name);
    for (int j = 0; j < placesPerPool; ++j) {
      const engine::Vector3 at(coordinate(random), coordinate(random), 0);
      ours->positions.push_back(std::make_shared<Position>(at, entry));
      theirs->positions.push_back(std::make_shared<Position>(at, entry));
    }
    for (int k = 0; k < poolSize; ++k) {
      for (auto* pool : {ours.get(), theirs.get()}) {
        auto copy = std::make_shared<engine::Object3D>();
        copy->extra.set(ObjectExtra::object3d, templateNode);
        copy->visible = false;
        pool->objects.push_back(copy);
      }
    }
    Config::poolObjects.push_back(ours);
    world().reference.push_back({theirs});
  }
}

void ourFrame() {
  const long frame = world().ourFrame++;
  Config::showPoolsObjects(routeX(frame), routeY);
}

void referenceFrame() {
  const long frame = world().referenceFrame++;
  for (ReferencePool& pool : world().reference) pool.update(routeX(frame), routeY);
}

// Walks both over the whole route twice; every copy must stand at the same place in both after every frame.
bool sameAssignments() {
  for (long frame = 0; frame < 4 * framesPerLeg; ++frame) {
    ourFrame();
    referenceFrame();
    for (int i = 0; i < poolCount; ++i) {
      const PoolObject& ours = *Config::poolObjects[static_cast<size_t>(i)];
      const PoolObject& theirs = *world().reference[static_cast<size_t>(i)].pool;
      for (int k = 0; k < poolSize; ++k) {
        const auto& a = *ours.objects[static_cast<size_t>(k)];
        const auto& b = *theirs.objects[static_cast<size_t>(k)];
        if (a.visible != b.visible || a.position.x != b.position.x || a.position.z != b.position.z) return false;
      }
    }
  }
  return true;
}

bool distinctSums() {
  for (const auto& pool : Config::poolObjects) {
    for (long frame = 0; frame < 2 * framesPerLeg; frame += 5) {
      std::set<double> sums;
      for (const auto& place : pool->positions) {
        sums.insert(std::fabs(place->position.x - routeX(frame)) + std::fabs(place->position.y - routeY));
      }
      if (sums.size() != pool->positions.size()) return false;
    }
  }
  return true;
}

void PoolsMovingFrame(benchmark::State& state) {
  for (auto _ : state) ourFrame();
}

void ReferenceMovingFrame(benchmark::State& state) {
  for (auto _ : state) referenceFrame();
}

BENCHMARK(PoolsMovingFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReferenceMovingFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Our time over the reference's in rounds of 50 frames each, ours then the reference on the same stretch of route:
// the median of the per-round ratios, and our slowest single frame.
struct Alternating {
  double ratio;
  double slowestMicroseconds;
};

Alternating alternating(int rounds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  double slowest = 0;
  // From here on both sides walk the same stretch of route in each round.
  world().referenceFrame = world().ourFrame;
  for (int round = 0; round < rounds; ++round) {
    double ours = 0;
    for (int i = 0; i < 50; ++i) {
      const auto start = Clock::now();
      ourFrame();
      const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      ours += took;
      slowest = std::max(slowest, took);
    }
    const auto start = Clock::now();
    for (int i = 0; i < 50; ++i) referenceFrame();
    const double theirs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    ratios.push_back(ours / theirs);
  }
  return {medianOf(std::move(ratios)), slowest};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  build();
  if (!distinctSums()) {
    platform::Console::print("pool_bench: two places share a distance sum; the comparison would be ambiguous");
    return 1;
  }
  if (!sameAssignments()) {
    platform::Console::print("pool_bench: our pools and the reference put the copies at different places");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ours = reporter.time("PoolsMovingFrame");
  const double theirs = reporter.time("ReferenceMovingFrame");
  char line[240];
  if (ours > 0 && theirs > 0) {
    std::snprintf(line, sizeof line,
                  "%d pools x %d places, a moving frame: ours %.1f us, reference %.1f us, ours / reference = %.4f "
                  "(medians of the runs above)",
                  poolCount, placesPerPool, ours, theirs, ours / theirs);
    platform::Console::print(line);
  }
  constexpr int rounds = 40;
  const Alternating result = alternating(rounds);
  std::snprintf(line, sizeof line, "a moving frame: ours / reference = %.4f (median of %d alternating rounds of 50 frames)",
                result.ratio, rounds);
  platform::Console::print(line);
  std::snprintf(line, sizeof line,
                "goal: a moving frame under 1000 us, full sorts included: %s (mean %.1f us, slowest frame %.1f us)",
                ours > 0 && ours < 1000 && result.slowestMicroseconds < 1000 ? "holds" : "missed", ours,
                result.slowestMicroseconds);
  platform::Console::print(line);
  return 0;
}
