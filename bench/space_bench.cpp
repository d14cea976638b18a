// Measures the game's ground probes on a town-sized terrain: 500,000 triangles in 64 "surface" pieces (bumpy
// indexed grids, 8 x 8 of them), 8 "wall" pieces and 8 "roof" pieces, as the world assembly loads it. A batch of
// 50 ground queries (each up to three downward rays from the camera's height; a fifth of them off the terrain, so
// all three rays miss) runs through Space's probes, which keep a bounding volume hierarchy per mesh, beside the same
// queries done by Raycaster::intersectObjects over the ground group's children, which tests every triangle of every
// mesh whose bounds the ray meets. Before timing, both must give equal answers on every ground, roof and wall query.
// After the runs it prints our time over the reference's, from the runs and from alternating rounds, and whether
// 50 three-ray ground queries take under 0.5 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/Camera.h"
#include "terravox/Space.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/scenes/Scene.h"

namespace {

namespace engine = terravox::engine;
using engine::Vector3;

constexpr int surfaceCells = 60;  // per side of each surface piece: 7,200 triangles
constexpr int pieceSize = 40;     // world units per surface piece
constexpr int sideCells = 35;     // per side of each wall and roof piece: 2,450 triangles
constexpr int triangleCount = 64 * surfaceCells * surfaceCells * 2 + 16 * sideCells * sideCells * 2;
constexpr int queriesPerBatch = 50;
constexpr int batchCount = 16;

// A grid of cells x cells quads; `place` maps grid coordinates (u, v in 0..1) and a random bump to a point.
template <typename Place>
std::shared_ptr<engine::Mesh> gridPiece(const std::string& name, int cells, std::mt19937& random, Place place) {
  std::uniform_real_distribution<double> bump(0, 1);
  std::vector<float> positions;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      const Vector3 p = place(static_cast<double>(j) / cells, static_cast<double>(i) / cells, bump(random));
      positions.insert(positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
  }
  std::vector<uint32_t> indices;
  const auto at = [cells](int i, int j) { return static_cast<uint32_t>(i * (cells + 1) + j); };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      indices.insert(indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  auto geometry = std::make_shared<engine::BufferGeometry>();
  geometry->setAttribute("position",
                         std::make_shared<engine::Float32BufferAttribute>(terravox_gl::Float32Array::from(positions), 3));
  geometry->setIndex(std::make_shared<engine::Uint32BufferAttribute>(terravox_gl::Uint32Array::from(indices), 1));
  auto material = std::make_shared<engine::MeshBasicMaterial>();
  material->side = engine::DoubleSide;
  auto mesh = std::make_shared<engine::Mesh>(geometry, material);
  mesh->name = name;
  return mesh;
}

struct Town {
  std::shared_ptr<engine::Group> terrain = std::make_shared<engine::Group>();
  std::shared_ptr<engine::PerspectiveCamera> camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
  // Scene x and z of the ground queries, one batch after another.
  std::vector<std::pair<double, double>> queries;
  std::vector<Vector3> probePoints;

  Town() {
    std::mt19937 random(1522);
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const double x0 = column * pieceSize;
        const double z0 = row * pieceSize;
        terrain->add(gridPiece("surface_" + std::to_string(row * 8 + column), surfaceCells, random,
                               [x0, z0](double u, double v, double bump) {
                                 return Vector3(x0 + u * pieceSize, std::sin((x0 + u * pieceSize) * 0.05) * 3 + bump * 0.3,
                                                z0 + v * pieceSize);
                               }));
      }
    }
    for (int i = 0; i < 8; ++i) {
      const double x = 20 + i * 35;
      terrain->add(gridPiece("wall_" + std::to_string(i), sideCells, random, [x](double u, double v, double bump) {
        return Vector3(x + bump * 0.1, -2 + v * 8, 10 + u * 30);
      }));
      terrain->add(gridPiece("roof_" + std::to_string(i), sideCells, random, [x](double u, double v, double bump) {
        return Vector3(x + u * 12, 6 + bump * 0.5, 100 + v * 12);
      }));
    }
    terrain->updateMatrixWorld(true);
    camera->position.set(0, 4, 0);
    terravox::Camera::init(camera, 800, 600);
    terravox::Space::init(terrain, std::make_shared<engine::Scene>());

    std::uniform_real_distribution<double> on(0, 8 * pieceSize), off(8 * pieceSize + 1, 8 * pieceSize + 100);
    for (int i = 0; i < queriesPerBatch * batchCount; ++i) {
      // Every fifth query lies beyond the terrain: all three rays miss.
      if (i % 5 == 4) {
        queries.emplace_back(off(random), on(random));
      } else {
        queries.emplace_back(on(random), on(random));
      }
      probePoints.emplace_back(on(random), on(random) * 0.02 - 1, on(random));
    }
  }
};

Town& town() {
  static Town instance;
  return instance;
}

// The ground query done by the engine's ray caster over the ground group's children.
double referenceGround(engine::Raycaster& raycaster, const engine::Object3D& group, double x, double z, double height) {
  for (int i = 0; i < 3; ++i) {
    raycaster.set(Vector3(x, height + 0.3 + 10 * i, z), Vector3(0, -1, 0));
    const auto hits = raycaster.intersectObjects(group.children(), false);
    if (!hits.empty()) return hits.front().point().y;
  }
  return 0;
}

double referenceFirst(engine::Raycaster& raycaster, const engine::Object3D& group, const Vector3& origin,
                      const Vector3& direction, bool wantDistance) {
  raycaster.set(origin, direction);
  const auto hits = raycaster.intersectObjects(group.children(), false);
  if (hits.empty()) return -1;
  return wantDistance ? hits.front().distance() : hits.front().point().y;
}

double referenceRoof(engine::Raycaster& raycaster, const engine::Object3D& group, const Vector3& p) {
  const double up = referenceFirst(raycaster, group, p, Vector3(0, 1, 0), false);
  if (up != -1) return up;
  return referenceFirst(raycaster, group, Vector3(p.x, p.y + 1.5, p.z), Vector3(0, -1, 0), false);
}

bool sameAnswers() {
  Town& t = town();
  engine::Raycaster raycaster;
  const double height = t.camera->position.y;
  int misses = 0;
  for (const auto& [x, z] : t.queries) {
    const double ours = terravox::Space::localIntersectSurface(x, z);
    if (ours != referenceGround(raycaster, *terravox::Space::surfaceGroup(), x, z, height)) return false;
    misses += ours == 0 ? 1 : 0;
  }
  for (size_t i = 0; i + 1 < t.probePoints.size(); ++i) {
    const Vector3& o = t.probePoints[i];
    const Vector3& p = t.probePoints[i + 1];
    if (terravox::Space::roofInteresectDistance(o.x, o.y, o.z) != referenceRoof(raycaster, *terravox::Space::roofGroup(), o)) {
      return false;
    }
    const double wall = terravox::Space::wallIntersectDistance(o.x, o.y, o.z, p.x, p.y, p.z);
    if (wall != referenceFirst(raycaster, *terravox::Space::wallGroup(), o, Vector3(o.x - p.x, o.y - p.y, o.z - p.z), true)) {
      return false;
    }
  }
  return misses >= static_cast<int>(t.queries.size()) / 5;
}

void groundBatchOurs(size_t batch) {
  const Town& t = town();
  for (int i = 0; i < queriesPerBatch; ++i) {
    const auto& [x, z] = t.queries[batch * queriesPerBatch + static_cast<size_t>(i)];
    benchmark::DoNotOptimize(terravox::Space::localIntersectSurface(x, z));
  }
}

void groundBatchReference(engine::Raycaster& raycaster, size_t batch) {
  const Town& t = town();
  const double height = t.camera->position.y;
  for (int i = 0; i < queriesPerBatch; ++i) {
    const auto& [x, z] = t.queries[batch * queriesPerBatch + static_cast<size_t>(i)];
    benchmark::DoNotOptimize(referenceGround(raycaster, *terravox::Space::surfaceGroup(), x, z, height));
  }
}

void SpaceGroundBatch(benchmark::State& state) {
  town();
  size_t batch = 0;
  for (auto _ : state) {
    groundBatchOurs(batch);
    batch = (batch + 1) % batchCount;
  }
  state.SetItemsProcessed(state.iterations() * queriesPerBatch);
}

void RaycasterGroundBatch(benchmark::State& state) {
  town();
  engine::Raycaster raycaster;
  size_t batch = 0;
  for (auto _ : state) {
    groundBatchReference(raycaster, batch);
    batch = (batch + 1) % batchCount;
  }
  state.SetItemsProcessed(state.iterations() * queriesPerBatch);
}

BENCHMARK(SpaceGroundBatch)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycasterGroundBatch)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Our time over the reference's per batch, in rounds that run ours and then the reference on the same batch: the
// median of the per-round ratios.
double alternatingRatio(int rounds) {
  engine::Raycaster raycaster;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    const size_t batch = static_cast<size_t>(round) % batchCount;
    ratios.push_back(timedRatio([&] { groundBatchOurs(batch); }, [&] { groundBatchReference(raycaster, batch); }));
  }
  return medianOf(std::move(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!sameAnswers()) {
    platform::Console::print("space_bench: our probes and the ray caster disagree");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ours = reporter.time("SpaceGroundBatch");
  const double theirs = reporter.time("RaycasterGroundBatch");
  char line[240];
  if (ours > 0 && theirs > 0) {
    std::snprintf(line, sizeof line,
                  "%d ground queries on a %d-triangle terrain: ours %.1f us, ray caster %.1f us, ours / reference = "
                  "%.4f (medians of the runs above)",
                  queriesPerBatch, triangleCount, ours, theirs, ours / theirs);
    platform::Console::print(line);
    std::snprintf(line, sizeof line, "goal: %d three-ray ground queries under 500 us: %s (%.1f us)", queriesPerBatch,
                  ours < 500 ? "holds" : "missed", ours);
    platform::Console::print(line);
  }
  constexpr int rounds = 40;
  std::snprintf(line, sizeof line, "%d ground queries: ours / reference = %.4f (median of %d alternating rounds)",
                queriesPerBatch, alternatingRatio(rounds), rounds);
  platform::Console::print(line);
  return 0;
}
