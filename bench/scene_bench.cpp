// Measures the per-frame world-matrix update of a 10,000-node scene tree (Object3D::updateMatrixWorld from the
// root) beside a plain glm loop doing the same work over flat arrays: for every node, in parent-before-child order,
// compose the local matrix from position, rotation and scale and multiply it onto the parent's world matrix.
// After the runs it prints our time divided by glm's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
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
      nodes.push_back(std::move(node));
    }
    root = nodes[0];
  }
};

Scene& scene() {
  static Scene instance;
  return instance;
}

void ObjectTreeUpdate(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.root->updateMatrixWorld();
    benchmark::DoNotOptimize(s.root->children().back()->matrixWorld.elements.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * nodeCount);
}

void GlmLoop(benchmark::State& state) {
  const Scene& s = scene();
  std::vector<glm::mat4> local(nodeCount), world(nodeCount);
  for (auto _ : state) {
    for (int i = 0; i < nodeCount; ++i) {
      glm::mat4 m = glm::mat4_cast(s.rotations[i]);
      m[0] *= s.scales[i].x;
      m[1] *= s.scales[i].y;
      m[2] *= s.scales[i].z;
      m[3] = glm::vec4(s.positions[i], 1.0f);
      local[i] = m;
      world[i] = s.parents[i] < 0 ? m : world[s.parents[i]] * m;
    }
    benchmark::DoNotOptimize(world.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * nodeCount);
}

double smallest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Ten repetitions each; the ratio uses the fastest repetition of each side, since other work on a shared machine
// only ever adds time (and evicts the tree from the caches that the update relies on).
BENCHMARK(ObjectTreeUpdate)->Repetitions(10)->ComputeStatistics("min", smallest)->ReportAggregatesOnly(true);
BENCHMARK(GlmLoop)->Repetitions(10)->ComputeStatistics("min", smallest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter("min");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ours = reporter.time("ObjectTreeUpdate");
  const double reference = reporter.time("GlmLoop");
  if (ours > 0 && reference > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "updateMatrixWorld of %d nodes: ours / glm = %.2f", nodeCount, ours / reference);
    platform::Console::print(line);
  }
  return 0;
}
