// Measures the OBJ loader's parse of text in memory into drawable objects, beside tinyobjloader's LoadObj on the
// same text expanded into the same non-indexed position, normal and uv arrays per shape. Two inputs: a terrain of
// 1,000,000 triangles written at start (20 objects of a height-field grid with v, vt and vn lines, every cell a quad
// or two triangles, 3 materials switched every few rows) and the package's Wuson model. After the runs it prints
// both speeds in MB/s and our time over the reference's, from the runs and from rounds that alternate the two, with
// the page faults of one parse of each.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tiny_obj_loader.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "terravox/addons/loaders/OBJLoader.h"
#include "terravox/engine/core/BufferGeometry.h"

namespace {

constexpr int objectCount = 20;
constexpr int columns = 250;
constexpr int rows = 100;
constexpr int rowsPerMaterial = 7;

// The terrain text: every vertex has its own position, uv and normal, so a corner reads "i/i/i".
std::string terrainText() {
  std::string text;
  text.reserve(size_t{110} << 20);
  char line[200];
  const auto append = [&](int length) { text.append(line, static_cast<size_t>(length)); };
  text += "mtllib terrain.mtl\n";
  long base = 0;
  for (int object = 0; object < objectCount; ++object) {
    append(std::snprintf(line, sizeof line, "o patch_%d\n", object));
    const auto height = [&](double x, double z) { return 2.5 * std::sin(x * 0.071) * std::cos(z * 0.053) + 0.01 * object; };
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        const double x = object * columns + c, z = r;
        append(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x * 0.5, height(x, z), z * 0.5));
      }
    }
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        append(std::snprintf(line, sizeof line, "vt %.6f %.6f\n", double(c) / columns, double(r) / rows));
      }
    }
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        const double x = object * columns + c, z = r;
        const double dx = height(x + 1, z) - height(x - 1, z), dz = height(x, z + 1) - height(x, z - 1);
        const double length = std::sqrt(dx * dx + 4 + dz * dz);
        append(std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", -dx / length, 2 / length, -dz / length));
      }
    }
    for (int r = 0; r < rows; ++r) {
      if (r % rowsPerMaterial == 0) {
        append(std::snprintf(line, sizeof line, "usemtl material_%d\n", (object + r / rowsPerMaterial) % 3));
      }
      for (int c = 0; c < columns; ++c) {
        const long a = base + long(r) * (columns + 1) + c + 1, b = a + 1, d = a + columns + 1, e = d + 1;
        if ((r + c) % 2 == 0) {
          append(std::snprintf(line, sizeof line, "f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a, a, a, d, d, d,
                               e, e, e, b, b, b));
        } else {
          append(std::snprintf(line, sizeof line, "f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a, a, a, d, d, d, e, e, e));
          append(std::snprintf(line, sizeof line, "f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a, a, a, e, e, e, b, b, b));
        }
      }
    }
    base += long(rows + 1) * (columns + 1);
  }
  return text;
}

std::string wusonText() {
  const std::string folder = TV_ASSIMP_MODELS_DIR;
  if (folder.empty()) return "";
  std::ifstream in(std::filesystem::path(folder) / "OBJ" / "WusonOBJ.obj", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string& terrain() {
  static const std::string text = terrainText();
  return text;
}

const std::string& wuson() {
  static const std::string text = wusonText();
  return text;
}

// Our loader: the text into a Group of meshes with their float attributes.
size_t oursTriangles(const std::string& text) {
  terravox::addons::OBJLoader loader;
  const auto group = loader.parse(text).get();
  size_t triangles = 0;
  for (const auto& child : group->children()) triangles += child->geometry->getAttribute("position")->count() / 3;
  return triangles;
}

// Reads a string in place, so the reference pays for no copy of the text.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

struct Expanded {
  std::vector<float> positions, normals, uvs;
};

// The reference: tinyobjloader's indexed result expanded into the non-indexed arrays our loader makes.
size_t referenceTriangles(const std::string& text) {
  TextBuffer buffer(text);
  std::istream in(&buffer);
  tinyobj::attrib_t attributes;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warning, error;
  tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, &in, nullptr, true);
  size_t triangles = 0;
  std::vector<Expanded> expanded(shapes.size());
  for (size_t s = 0; s < shapes.size(); ++s) {
    const std::vector<tinyobj::index_t>& indices = shapes[s].mesh.indices;
    Expanded& out = expanded[s];
    // Sized once and written through pointers, as a loader that expands indices would do it.
    out.positions.resize(indices.size() * 3);
    out.normals.resize(indices.size() * 3);
    out.uvs.resize(indices.size() * 2);
    float* position = out.positions.data();
    float* normal = out.normals.data();
    float* uv = out.uvs.data();
    for (const tinyobj::index_t& index : indices) {
      const float* p = &attributes.vertices[3 * size_t(index.vertex_index)];
      position[0] = p[0], position[1] = p[1], position[2] = p[2];
      position += 3;
      if (index.normal_index >= 0) {
        const float* n = &attributes.normals[3 * size_t(index.normal_index)];
        normal[0] = n[0], normal[1] = n[1], normal[2] = n[2];
        normal += 3;
      }
      if (index.texcoord_index >= 0) {
        const float* t = &attributes.texcoords[2 * size_t(index.texcoord_index)];
        uv[0] = t[0], uv[1] = t[1];
        uv += 2;
      }
    }
    out.normals.resize(static_cast<size_t>(normal - out.normals.data()));
    out.uvs.resize(static_cast<size_t>(uv - out.uvs.data()));
    triangles += shapes[s].mesh.num_face_vertices.size();
  }
  benchmark::DoNotOptimize(expanded.data());
  return triangles;
}

void setBytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void OursTerrain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(oursTriangles(terrain()));
  setBytes(state, terrain());
}

void TinyobjTerrain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(referenceTriangles(terrain()));
  setBytes(state, terrain());
}

void OursWuson(benchmark::State& state) {
  if (wuson().empty()) return state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state) benchmark::DoNotOptimize(oursTriangles(wuson()));
  setBytes(state, wuson());
}

void TinyobjWuson(benchmark::State& state) {
  if (wuson().empty()) return state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state) benchmark::DoNotOptimize(referenceTriangles(wuson()));
  setBytes(state, wuson());
}

BENCHMARK(OursTerrain)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(TinyobjTerrain)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(OursWuson)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(TinyobjWuson)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Pages the process touched for the first time so far. A fresh page costs the kernel a fault, and where faults
// are dear (a virtual machine under load) they weigh as much as the reading itself: the report gives each side's
// count per parse beside the times.
long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Rounds {
  // Median of our time over the reference's.
  double ratio = 0;
  // Median page faults of one parse.
  double oursFaults = 0;
  double theirsFaults = 0;
};

// Our time over the reference's on one text, from rounds that run ours and then the reference.
Rounds alternatingRounds(const std::string& text, int rounds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios, oursFaults, theirsFaults;
  for (int round = 0; round < rounds; ++round) {
    const long faultsBefore = pageFaults();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(oursTriangles(text));
    const auto ours = Clock::now();
    const long faultsBetween = pageFaults();
    benchmark::DoNotOptimize(referenceTriangles(text));
    const auto theirs = Clock::now();
    ratios.push_back(std::chrono::duration<double>(ours - start).count() /
                     std::chrono::duration<double>(theirs - ours).count());
    oursFaults.push_back(static_cast<double>(faultsBetween - faultsBefore));
    theirsFaults.push_back(static_cast<double>(pageFaults() - faultsBetween));
  }
  return {medianOf(std::move(ratios)), medianOf(std::move(oursFaults)), medianOf(std::move(theirsFaults))};
}

void report(const RatioReporter& reporter, const char* label, const std::string& text, const char* ours,
            const char* theirs, int rounds) {
  const double oursSeconds = reporter.time(ours) / 1e3;
  const double theirsSeconds = reporter.time(theirs) / 1e3;
  if (oursSeconds <= 0 || theirsSeconds <= 0) return;
  const double megabytes = static_cast<double>(text.size()) / 1e6;
  const Rounds alternating = alternatingRounds(text, rounds);
  char line[400];
  std::snprintf(line, sizeof line,
                "obj_bench %s (%.1f MB): ours %.1f MB/s, tinyobjloader %.1f MB/s, ours/reference %.3f (runs), "
                "%.3f (alternating rounds); page faults per parse: ours %.0f, tinyobjloader %.0f",
                label, megabytes, megabytes / oursSeconds, megabytes / theirsSeconds, oursSeconds / theirsSeconds,
                alternating.ratio, alternating.oursFaults, alternating.theirsFaults);
  platform::Console::print(line);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The loader's futures belong to the thread's event loop.
  platform::EventLoop loop;
  const size_t ours = oursTriangles(terrain());
  const size_t theirs = referenceTriangles(terrain());
  if (ours != 1000000 || theirs != ours) {
    platform::Console::print("obj_bench: the terrain gave " + std::to_string(ours) + " triangles, tinyobjloader " +
                             std::to_string(theirs) + "; both must read 1000000");
    return 1;
  }
  if (!wuson().empty() && oursTriangles(wuson()) != referenceTriangles(wuson())) {
    platform::Console::print("obj_bench: the loaders disagree on the Wuson model's triangles");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  report(reporter, "terrain, 1,000,000 triangles", terrain(), "OursTerrain", "TinyobjTerrain", 7);
  if (!wuson().empty()) report(reporter, "WusonOBJ.obj", wuson(), "OursWuson", "TinyobjWuson", 21);
  return 0;
}
