// Measures the per-frame world-matrix update of a 10,000-node scene tree (Object3D::updateMatrixWorld from the
// root) beside plain glm loops doing the same work over flat arrays: for every node, in parent-before-child order,
// compose the local matrix from position, rotation and scale and multiply it onto the parent's world matrix.
// There are two references. The float loop is glm as games usually use it: float inputs, float compose, float
// multiply. The same-inputs loop reads what a node holds (double position, rotation and scale), composes in
// double and stores float matrices as a node does, and still multiplies in float (ours multiplies in double).
// After the runs it prints our time divided by each reference's, from the runs and from rounds that alternate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"

namespace {

using terravox::engine::Object3D;
using terravox::engine::Quaternion;
using terravox::engine::Vector3;

constexpr int nodeCount = 10000;
constexpr int maxDepth = 6;

// One random tree, built once: as scene nodes under `root`, and as flat arrays for the glm loop. The tree is
// made depth first, as the model loaders and the world assembly make theirs: each new node hangs somewhere on the
// path from the root to the node made just before it. So the order of creation is the order in which the update
// visits the nodes, and the glm loop walks its arrays in that same order, parents before children.
struct Scene {
  std::shared_ptr<Object3D> root;
  std::vector<int> parents;  // -1 for the root
  std::vector<glm::vec3> positions, scales;
  std::vector<glm::quat> rotations;
  std::vector<glm::dvec3> exactPositions, exactScales;
  std::vector<glm::dquat> exactRotations;

  Scene() {
    std::mt19937 engine(1522);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::normal_distribution<double> normal;
    std::vector<std::shared_ptr<Object3D>> nodes;
    std::vector<int> path;  // the root .. the last node made
    for (int i = 0; i < nodeCount; ++i) {
      int parent = -1;
      if (i > 0) {
        // Deeper attachment points are likelier, so that the tree fills out to its depth limit.
        const int deepest = std::min(static_cast<int>(path.size()), maxDepth) - 1;
        const int level = std::max(0, deepest - std::geometric_distribution<int>(0.5)(engine));
        parent = path[level];
        path.resize(level + 1);
      }
      path.push_back(i);
      auto node = std::make_shared<Object3D>();
      node->position.set(uniform(engine) * 10, uniform(engine) * 10, uniform(engine) * 10);
      node->scale.set(1 + uniform(engine) * 0.2, 1 + uniform(engine) * 0.2, 1 + uniform(engine) * 0.2);
      const double x = normal(engine), y = normal(engine), z = normal(engine), w = normal(engine);
      const double length = std::sqrt(x * x + y * y + z * z + w * w);
      node->quaternion.copy(Quaternion(x / length, y / length, z / length, w / length));
      if (parent >= 0) nodes[parent]->add(node);

      parents.push_back(parent);
      positions.emplace_back(node->position.x, node->position.y, node->position.z);
      scales.emplace_back(node->scale.x, node->scale.y, node->scale.z);
      const Quaternion& q = node->quaternion;
      rotations.emplace_back(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                             static_cast<float>(q.z()));
      exactPositions.emplace_back(node->position.x, node->position.y, node->position.z);
      exactScales.emplace_back(node->scale.x, node->scale.y, node->scale.z);
      exactRotations.emplace_back(q.w(), q.x(), q.y(), q.z());
      nodes.push_back(std::move(node));
    }
    root = nodes[0];
  }
};

Scene& scene() {
  static Scene instance;
  return instance;
}

// The references: flat arrays, parents first, local and world matrices kept like a node keeps them.
struct GlmLoop {
  std::vector<glm::mat4> local = std::vector<glm::mat4>(nodeCount);
  std::vector<glm::mat4> world = std::vector<glm::mat4>(nodeCount);

  void finish(const Scene& s, int i, const glm::mat4& m) {
    local[i] = m;
    world[i] = s.parents[i] < 0 ? m : world[s.parents[i]] * m;
  }

  void runFloat(const Scene& s) {
    for (int i = 0; i < nodeCount; ++i) {
      glm::mat4 m = glm::mat4_cast(s.rotations[i]);
      m[0] *= s.scales[i].x;
      m[1] *= s.scales[i].y;
      m[2] *= s.scales[i].z;
      m[3] = glm::vec4(s.positions[i], 1.0f);
      finish(s, i, m);
    }
    benchmark::DoNotOptimize(world.data());
    benchmark::ClobberMemory();
  }

  void runSameInputs(const Scene& s) {
    for (int i = 0; i < nodeCount; ++i) {
      glm::dmat4 m = glm::mat4_cast(s.exactRotations[i]);
      m[0] *= s.exactScales[i].x;
      m[1] *= s.exactScales[i].y;
      m[2] *= s.exactScales[i].z;
      m[3] = glm::dvec4(s.exactPositions[i], 1.0);
      finish(s, i, glm::mat4(m));
    }
    benchmark::DoNotOptimize(world.data());
    benchmark::ClobberMemory();
  }
};

void updateTree(const Scene& s) {
  s.root->updateMatrixWorld();
  benchmark::DoNotOptimize(s.root->children().back()->matrixWorld.elements.data());
  benchmark::ClobberMemory();
}

void ObjectTreeUpdate(benchmark::State& state) {
  const Scene& s = scene();
  for (auto _ : state) updateTree(s);
  state.SetItemsProcessed(state.iterations() * nodeCount);
}

void GlmFloat(benchmark::State& state) {
  const Scene& s = scene();
  GlmLoop loop;
  for (auto _ : state) loop.runFloat(s);
  state.SetItemsProcessed(state.iterations() * nodeCount);
}

void GlmSameInputs(benchmark::State& state) {
  const Scene& s = scene();
  GlmLoop loop;
  for (auto _ : state) loop.runSameInputs(s);
  state.SetItemsProcessed(state.iterations() * nodeCount);
}

BENCHMARK(ObjectTreeUpdate)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GlmFloat)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GlmSameInputs)->Repetitions(5)->ReportAggregatesOnly(true);

// Our time over each reference's, measured in rounds that run ours, then the float loop, then the same-inputs
// loop, so that all three see the same state of a shared machine (other work there slows memory-bound code for
// seconds at a time): the medians of the per-round ratios.
std::pair<double, double> alternatingRatios(int rounds) {
  using Clock = std::chrono::steady_clock;
  const Scene& s = scene();
  GlmLoop loop;
  std::vector<double> floatRatios, sameInputRatios;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    updateTree(s);
    const auto ours = Clock::now();
    loop.runFloat(s);
    const auto floatDone = Clock::now();
    loop.runSameInputs(s);
    const auto sameDone = Clock::now();
    floatRatios.push_back(seconds(ours - start) / seconds(floatDone - ours));
    sameInputRatios.push_back(seconds(ours - start) / seconds(sameDone - floatDone));
  }
  return {medianOf(std::move(floatRatios)), medianOf(std::move(sameInputRatios))};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  char line[160];
  const double ours = reporter.time("ObjectTreeUpdate");
  for (const char* reference : {"GlmFloat", "GlmSameInputs"}) {
    const double theirs = reporter.time(reference);
    if (ours <= 0 || theirs <= 0) continue;
    std::snprintf(line, sizeof line, "updateMatrixWorld of %d nodes: ours / %s = %.2f (medians of the runs above)",
                  nodeCount, reference, ours / theirs);
    platform::Console::print(line);
  }
  constexpr int rounds = 1000;
  const auto [floatRatio, sameInputRatio] = alternatingRatios(rounds);
  std::snprintf(line, sizeof line,
                "updateMatrixWorld of %d nodes: ours / GlmFloat = %.2f, ours / GlmSameInputs = %.2f (medians of %d "
                "alternating rounds)",
                nodeCount, floatRatio, sameInputRatio, rounds);
  platform::Console::print(line);
  return 0;
}
