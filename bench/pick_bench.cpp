// Measures ray picking against one large mesh, the game's ground probe case: a 200,000-triangle terrain (an indexed
// grid with 32-bit indices) hit by rays from above, through Raycaster::intersectObjects, beside a reference that does
// the same triangle work over flat arrays: a float Moller-Trumbore test of every triangle with back faces culled,
// keeping the nearest hit. Both test every triangle (neither has a spatial index). After the runs it prints our
// time per ray over the reference's, from the runs and from rounds that alternate between the two.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Mesh.h"

namespace {

using terravox::engine::Raycaster;
using terravox::engine::Vector3;

constexpr int columns = 400;
constexpr int rows = 250;
constexpr int triangleCount = columns * rows * 2;
constexpr int rayCount = 64;

struct Terrain {
  std::vector<float> positions;   // x, y, z per vertex
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from above
  std::shared_ptr<terravox::engine::Mesh> mesh;
  std::vector<Vector3> origins, directions;

  Terrain() {
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        const double x = c * 0.5, z = r * 0.5;
        positions.insert(
            positions.end(),
            {static_cast<float>(x), static_cast<float>(std::sin(x * 0.3) + std::cos(z * 0.2)), static_cast<float>(z)});
      }
    }
    const auto vertex = [](int r, int c) { return static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        indices.insert(indices.end(), {vertex(r, c), vertex(r + 1, c), vertex(r, c + 1)});
        indices.insert(indices.end(), {vertex(r, c + 1), vertex(r + 1, c), vertex(r + 1, c + 1)});
      }
    }
    auto geometry = std::make_shared<terravox::engine::BufferGeometry>();
    geometry->setAttribute("position", std::make_shared<terravox::engine::Float32BufferAttribute>(
                                           terravox_gl::Float32Array::from(positions), 3));
    geometry->setIndex(
        std::make_shared<terravox::engine::Uint32BufferAttribute>(terravox_gl::Uint32Array::from(indices), 1));
    mesh = std::make_shared<terravox::engine::Mesh>(geometry, std::make_shared<terravox::engine::MeshBasicMaterial>());
    mesh->updateMatrixWorld();

    std::mt19937 engine(1522);
    std::uniform_real_distribution<double> across(5, columns * 0.5 - 5), along(5, rows * 0.5 - 5), tilt(-0.2, 0.2);
    for (int i = 0; i < rayCount; ++i) {
      origins.emplace_back(across(engine), 30, along(engine));
      directions.push_back(Vector3(tilt(engine), -1, tilt(engine)).normalize());
    }
  }
};

Terrain& terrain() {
  static Terrain instance;
  return instance;
}

// The nearest front-face hit over flat arrays, in float: Moller-Trumbore with back faces culled.
float flatNearest(const Terrain& t, const float origin[3], const float direction[3]) {
  float nearest = INFINITY;
  const float* p = t.positions.data();
  const uint32_t* index = t.indices.data();
  for (size_t i = 0; i < t.indices.size(); i += 3) {
    const float* a = p + 3 * index[i];
    const float* b = p + 3 * index[i + 1];
    const float* c = p + 3 * index[i + 2];
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float q[3] = {direction[1] * e2[2] - direction[2] * e2[1], direction[2] * e2[0] - direction[0] * e2[2],
                        direction[0] * e2[1] - direction[1] * e2[0]};
    const float det = e1[0] * q[0] + e1[1] * q[1] + e1[2] * q[2];
    if (det <= 0) continue;
    const float s[3] = {origin[0] - a[0], origin[1] - a[1], origin[2] - a[2]};
    const float u = s[0] * q[0] + s[1] * q[1] + s[2] * q[2];
    if (u < 0 || u > det) continue;
    const float r[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = direction[0] * r[0] + direction[1] * r[1] + direction[2] * r[2];
    if (v < 0 || u + v > det) continue;
    const float distance = (e2[0] * r[0] + e2[1] * r[1] + e2[2] * r[2]) / det;
    if (distance >= 0 && distance < nearest) nearest = distance;
  }
  return nearest;
}

void MeshRaycast(benchmark::State& state) {
  Terrain& t = terrain();
  Raycaster raycaster;
  const std::vector<std::shared_ptr<terravox::engine::Object3D>> objects{t.mesh};
  size_t ray = 0;
  for (auto _ : state) {
    raycaster.set(t.origins[ray], t.directions[ray]);
    const std::vector<terravox::engine::Intersection> hits = raycaster.intersectObjects(objects, false);
    benchmark::DoNotOptimize(hits.data());
    ray = (ray + 1) % t.origins.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void FlatMollerTrumbore(benchmark::State& state) {
  const Terrain& t = terrain();
  size_t ray = 0;
  for (auto _ : state) {
    const Vector3& o = t.origins[ray];
    const Vector3& d = t.directions[ray];
    const float origin[3] = {static_cast<float>(o.x), static_cast<float>(o.y), static_cast<float>(o.z)};
    const float direction[3] = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
    benchmark::DoNotOptimize(flatNearest(t, origin, direction));
    ray = (ray + 1) % t.origins.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(MeshRaycast)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlatMollerTrumbore)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Both find the same nearest distance on every ray: the comparison is of equal work.
bool sameHits() {
  const Terrain& t = terrain();
  Raycaster raycaster;
  const std::vector<std::shared_ptr<terravox::engine::Object3D>> objects{t.mesh};
  for (size_t i = 0; i < t.origins.size(); ++i) {
    raycaster.set(t.origins[i], t.directions[i]);
    const auto hits = raycaster.intersectObjects(objects, false);
    const float origin[3] = {static_cast<float>(t.origins[i].x), static_cast<float>(t.origins[i].y),
                             static_cast<float>(t.origins[i].z)};
    const float direction[3] = {static_cast<float>(t.directions[i].x), static_cast<float>(t.directions[i].y),
                                static_cast<float>(t.directions[i].z)};
    const float reference = flatNearest(t, origin, direction);
    if (hits.empty() || std::fabs(hits[0].distance() - reference) > 1e-3) return false;
  }
  return true;
}

// Our time over the reference's per ray, measured in rounds that run ours and then the reference on the same ray,
// so that both see the same state of a shared machine: the median of the per-round ratios.
double alternatingRatio(int rounds) {
  const Terrain& t = terrain();
  Raycaster raycaster;
  const std::vector<std::shared_ptr<terravox::engine::Object3D>> objects{t.mesh};
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    const size_t ray = static_cast<size_t>(round) % t.origins.size();
    const float origin[3] = {static_cast<float>(t.origins[ray].x), static_cast<float>(t.origins[ray].y),
                             static_cast<float>(t.origins[ray].z)};
    const float direction[3] = {static_cast<float>(t.directions[ray].x), static_cast<float>(t.directions[ray].y),
                                static_cast<float>(t.directions[ray].z)};
    ratios.push_back(timedRatio(
        [&] {
          raycaster.set(t.origins[ray], t.directions[ray]);
          benchmark::DoNotOptimize(raycaster.intersectObjects(objects, false));
        },
        [&] { benchmark::DoNotOptimize(flatNearest(t, origin, direction)); }));
  }
  return medianOf(std::move(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!sameHits()) {
    platform::Console::print("pick_bench: the mesh raycast and the reference disagree on a nearest hit");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ours = reporter.time("MeshRaycast");
  const double theirs = reporter.time("FlatMollerTrumbore");
  if (ours > 0 && theirs > 0) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "raycast of a %d-triangle mesh: %.0f rays/s, flat Moller-Trumbore %.0f rays/s, ours / reference = "
                  "%.2f (medians of the runs above)",
                  triangleCount, 1e6 / ours, 1e6 / theirs, ours / theirs);
    platform::Console::print(line);
  }
  constexpr int rounds = 400;
  char line[160];
  std::snprintf(line, sizeof line,
                "raycast of a %d-triangle mesh: ours / reference = %.2f (median of %d alternating rounds)",
                triangleCount, alternatingRatio(rounds), rounds);
  platform::Console::print(line);
  return 0;
}
