// Measures the per-frame matrix work of the math library beside glm's float types doing the same work: Matrix4
// multiply, invert and compose, and flat quaternion slerp. Each case runs over a batch of distinct inputs so that
// nothing can be hoisted out of the loop. After the runs it prints, per operation, our time divided by glm's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"

namespace {

using terravox::engine::Matrix4;
using terravox::engine::Quaternion;
using terravox::engine::Vector3;

// Each benchmark iteration works through 64 distinct inputs, and items processed are counted per
// input.
constexpr int batch = 64;

// Every input is built once for both libraries: matrices, transform parts and slerp pairs. The glm
// copies are converted from ours, so both sides see the same numbers, rounded to float for glm.
struct Inputs {
  std::vector<Matrix4> a, b;
  std::vector<glm::mat4> glmA, glmB;
  std::vector<Vector3> positions, scales;
  std::vector<glm::vec3> glmPositions, glmScales;
  std::vector<Quaternion> rotations;
  std::vector<glm::quat> glmRotations;
  std::vector<double> flatQuaternions;  // pairs of quaternions, 8 numbers per pair
  std::vector<float> times;

  Inputs() {
    // The fixed seed gives every run the same inputs.
    std::mt19937 engine(42);
    std::uniform_real_distribution<float> uniform(-1, 1);
    std::normal_distribution<double> normal;
    // Four independent normal samples scaled to unit length give a uniformly random rotation.
    const auto unitQuaternion = [&] {
      const double x = normal(engine), y = normal(engine), z = normal(engine), w = normal(engine);
      const double length = std::sqrt(x * x + y * y + z * z + w * w);
      return Quaternion(x / length, y / length, z / length, w / length);
    };
    for (int i = 0; i < batch; ++i) {
      Matrix4 m, n;
      for (int k = 0; k < 16; ++k) {
        m.elements[k] = uniform(engine);
        n.elements[k] = uniform(engine);
      }
      // Adding 4 at indices 0, 5, 10 and 15 (the diagonal in either layout) makes each diagonal
      // entry at least 3, while the other three in its row sum to at most 3. The matrices are
      // therefore diagonally dominant and invertible in practice.
      for (int k : {0, 5, 10, 15}) {
        m.elements[k] += 4;
        n.elements[k] += 4;
      }
      a.push_back(m);
      b.push_back(n);
      glmA.push_back(toGlm(m));
      glmB.push_back(toGlm(n));

      const Vector3 p(uniform(engine) * 100, uniform(engine) * 100, uniform(engine) * 100);
      // Scales fall in [0.5, 1.5) and positions within 100 of the origin.
      const Vector3 s(1 + uniform(engine) * 0.5, 1 + uniform(engine) * 0.5, 1 + uniform(engine) * 0.5);
      const Quaternion q = unitQuaternion();
      positions.push_back(p);
      scales.push_back(s);
      rotations.push_back(q);
      glmPositions.emplace_back(p.x, p.y, p.z);
      glmScales.emplace_back(s.x, s.y, s.z);
      // glm's quaternion constructor takes w first.
      glmRotations.emplace_back(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                                static_cast<float>(q.z()));

      const Quaternion r = unitQuaternion();
      // The flat layout is x, y, z, w of q, then of r: eight numbers per entry. q also serves as
      // the compose rotation.
      for (double v : {q.x(), q.y(), q.z(), q.w(), r.x(), r.y(), r.z(), r.w()}) flatQuaternions.push_back(v);
      // The interpolation parameter falls in [0, 1).
      times.push_back((uniform(engine) + 1) / 2);
    }
  }

  // Reads elements as column-major: element 4c + r becomes column c, row r, which is glm's own
  // indexing.
  static glm::mat4 toGlm(const Matrix4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) g[c][r] = m.elements[4 * c + r];
    }
    return g;
  }
};

// Built on first use and shared by every benchmark, so setup stays out of the timings.
const Inputs& inputs() {
  static const Inputs instance;
  return instance;
}

// Reports 64 items per iteration, giving a rate per operation rather than per batch.
void finishBatch(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * batch);
}

void Matrix4Multiply(benchmark::State& state) {
  const Inputs& in = inputs();
  // The output is allocated before the loop, so no allocation is timed.
  std::vector<Matrix4> out(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) out[i].multiplyMatrices(in.a[i], in.b[i]);
    // Together these force the results to be written on each iteration, so the work cannot be
    // dropped.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

void GlmMultiply(benchmark::State& state) {
  const Inputs& in = inputs();
  std::vector<glm::mat4> out(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) out[i] = in.glmA[i] * in.glmB[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

void Matrix4Invert(benchmark::State& state) {
  const Inputs& in = inputs();
  std::vector<Matrix4> out(batch);
  for (auto _ : state) {
    // Copies, then inverts in place, leaving the input untouched so every iteration inverts the
    // same matrices.
    for (int i = 0; i < batch; ++i) out[i].copy(in.a[i]).invert();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

void GlmInvert(benchmark::State& state) {
  const Inputs& in = inputs();
  std::vector<glm::mat4> out(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) out[i] = glm::inverse(in.glmA[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

void Matrix4Compose(benchmark::State& state) {
  const Inputs& in = inputs();
  std::vector<Matrix4> out(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) out[i].compose(in.positions[i], in.rotations[i], in.scales[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

// glm's cheapest way to the same matrix: the rotation matrix of the quaternion, columns scaled, translation set.
void GlmCompose(benchmark::State& state) {
  const Inputs& in = inputs();
  std::vector<glm::mat4> out(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      glm::mat4 m = glm::mat4_cast(in.glmRotations[i]);
      m[0] *= in.glmScales[i].x;
      m[1] *= in.glmScales[i].y;
      m[2] *= in.glmScales[i].z;
      m[3] = glm::vec4(in.glmPositions[i], 1.0f);
      out[i] = m;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

void QuaternionSlerp(benchmark::State& state) {
  const Inputs& in = inputs();
  // Four doubles per result, written at offset 4i.
  std::vector<double> out(4 * batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      // Reads q at offset 8i and r at 8i + 4 from the same flat array.
      Quaternion::slerpFlat(out, 4 * i, in.flatQuaternions, 8 * i, in.flatQuaternions, 8 * i + 4, in.times[i]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

void GlmSlerp(benchmark::State& state) {
  const Inputs& in = inputs();
  // The pairs are converted to float quaternions before the loop, with w moved first, so the
  // conversion is not timed.
  std::vector<glm::quat> pairs;
  for (int i = 0; i < batch; ++i) {
    const double* q = &in.flatQuaternions[8 * i];
    pairs.emplace_back(static_cast<float>(q[3]), static_cast<float>(q[0]), static_cast<float>(q[1]),
                       static_cast<float>(q[2]));
    pairs.emplace_back(static_cast<float>(q[7]), static_cast<float>(q[4]), static_cast<float>(q[5]),
                       static_cast<float>(q[6]));
  }
  std::vector<glm::quat> out(batch);
  for (auto _ : state) {
    // Entry i interpolates pairs 2i and 2i + 1.
    for (int i = 0; i < batch; ++i) out[i] = glm::slerp(pairs[2 * i], pairs[2 * i + 1], in.times[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  finishBatch(state);
}

// Five repetitions each; the ratios use the medians, which shrug off a noisy neighbour on the machine.
BENCHMARK(Matrix4Multiply)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GlmMultiply)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Matrix4Invert)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GlmInvert)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Matrix4Compose)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GlmCompose)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(QuaternionSlerp)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GlmSlerp)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const struct {
    const char* label;
    const char* ours;
    const char* reference;
  } pairs[] = {
      {"Matrix4 multiply", "Matrix4Multiply", "GlmMultiply"},
      {"Matrix4 invert", "Matrix4Invert", "GlmInvert"},
      {"Matrix4 compose", "Matrix4Compose", "GlmCompose"},
      {"Quaternion slerp", "QuaternionSlerp", "GlmSlerp"},
  };
  // A ratio below 1 means ours took less time; a pair with a missing time is left out.
  for (const auto& pair : pairs) {
    const double ours = reporter.time(pair.ours);
    const double reference = reporter.time(pair.reference);
    if (ours <= 0 || reference <= 0) continue;
    char line[128];
    // The label is padded to 18 columns so the ratios line up.
    std::snprintf(line, sizeof line, "%-18s ours / glm = %.2f", pair.label, ours / reference);
    platform::Console::print(line);
  }
  return 0;
}
