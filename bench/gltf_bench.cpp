// Measures the glTF loader's parse of a GLB in memory into a GLTFResult, beside tinygltf's LoadBinaryFromMemory
// (images skipped) followed by a copy of every accessor into an array of its own, which is what our loader's result
// holds. Two inputs: a GLB of about 50 MB written at start (200 grid meshes of 4,692 vertices with positions,
// normals, uvs and 32-bit indices, placed by 220 nodes, four materials, no images) and the package's
// 2CylinderEngine GLB. After the runs it prints both speeds in MB/s and our time over the reference's, from the runs
// and from rounds that alternate the two.

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "terravox/addons/loaders/gltf/GLTFLoader.h"
#include "terravox/engine/core/BufferAttribute.h"
#include "terravox/engine/core/BufferGeometry.h"

namespace {

using Bytes = terravox::addons::GLTFLoader::Bytes;

// The grid's shape: 200 meshes laid out 10 per row, so 20 row nodes; each mesh is 68 by 69
// vertices (4,692), and mesh m takes material m modulo 4.
constexpr int meshCount = 200;
constexpr int meshesPerRow = 10;
constexpr int columns = 68;
constexpr int rows = 69;
constexpr int materialCount = 4;

// Appends the bytes of value as they sit in memory, which on a little-endian machine is the byte
// order GLB uses.
template <typename T>
void appendValue(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The generated model: every mesh a height-field grid of its own, its four accessors in four buffer views of one
// binary chunk.
std::vector<uint8_t> gridGlb() {
  std::vector<uint8_t> bin;
  // Per mesh there are 56,304 bytes of positions, as many of normals, 37,536 of uvs and 109,344 of
  // indices, 259,488 in all. 200 meshes come to 51,897,600 bytes, under the 55,574,528 reserved,
  // so the vector never reallocates while it grows.
  bin.reserve(size_t{53} << 20);
  std::string views, accessors, meshes, nodes, rowNodes;
  // One scratch buffer serves every snprintf below; the four accessors of a mesh are the longest
  // text written into it.
  char text[600];
  // Records a buffer view over everything appended since start, so each of the four blocks below
  // must call it right after its last value. Views are numbered in call order, 4m to 4m+3 for mesh
  // m.
  const auto addView = [&](size_t start, int target) {
    std::snprintf(text, sizeof text, R"(%s{"buffer":0,"byteOffset":%zu,"byteLength":%zu,"target":%d})",
                  views.empty() ? "" : ",", start, bin.size() - start, target);
    views += text;
  };
  const int vertices = columns * rows;
  // Two triangles of three indices per cell: 67 by 68 cells give 27,336 indices.
  const int indices = (columns - 1) * (rows - 1) * 6;
  for (int m = 0; m < meshCount; ++m) {
    // The height surface is shifted by the mesh index m, so each mesh's data differs while its
    // layout stays the same.
    const auto height = [&](double x, double z) { return 1.5 * std::sin(x * 0.13 + m) * std::cos(z * 0.07 - m); };
    // Running bounds of y, written as the position accessor's min and max; the x and z bounds
    // follow from the grid and need no tracking.
    float minY = 1e9f, maxY = -1e9f;
    size_t start = bin.size();
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const float y = static_cast<float>(height(c, r));
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        appendValue(bin, static_cast<float>(c * 0.5));
        appendValue(bin, y);
        appendValue(bin, static_cast<float>(r * 0.5));
      }
    }
    addView(start, 34962);
    start = bin.size();
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        // Central differences of the height in x and z. At the border columns and rows they sample
        // just outside the grid, which the closed-form height allows.
        const double dx = height(c + 1, r) - height(c - 1, r), dz = height(c, r + 1) - height(c, r - 1);
        // The normal's direction is (-dx, 2, -dz), and 4 is that 2 squared, so the three stored
        // components have unit length.
        const double length = std::sqrt(dx * dx + 4 + dz * dz);
        appendValue(bin, static_cast<float>(-dx / length));
        appendValue(bin, static_cast<float>(2 / length));
        appendValue(bin, static_cast<float>(-dz / length));
      }
    }
    addView(start, 34962);
    start = bin.size();
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        appendValue(bin, static_cast<float>(c) / (columns - 1));
        appendValue(bin, static_cast<float>(r) / (rows - 1));
      }
    }
    addView(start, 34962);
    start = bin.size();
    // Corners a (r,c), b (r,c+1), d (r+1,c) and e (r+1,c+1) make triangles a-d-b and b-d-e; for r
    // = 0, c = 0 that is 0,68,1 and 1,68,69.
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c + 1 < columns; ++c) {
        const uint32_t a = static_cast<uint32_t>(r * columns + c), b = a + 1, d = a + columns, e = d + 1;
        for (uint32_t corner : {a, d, b, b, d, e}) appendValue(bin, corner);
      }
    }
    addView(start, 34963);

    // Accessor i uses buffer view i, because addView was called four times per mesh in the same
    // order as the accessors listed here.
    const int first = 4 * m;
    // Position bounds are min [0, minY, 0] and max [33.5, maxY, 34], since x runs to 67 × 0.5 and
    // z to 68 × 0.5.
    std::snprintf(
        text, sizeof text,
        R"(%s{"bufferView":%d,"componentType":5126,"count":%d,"type":"VEC3","min":[0,%.9g,0],"max":[%.9g,%.9g,%.9g]},)"
        R"({"bufferView":%d,"componentType":5126,"count":%d,"type":"VEC3"},)"
        R"({"bufferView":%d,"componentType":5126,"count":%d,"type":"VEC2"},)"
        R"({"bufferView":%d,"componentType":5125,"count":%d,"type":"SCALAR"})",
        m == 0 ? "" : ",", first, vertices, minY, (columns - 1) * 0.5, maxY, (rows - 1) * 0.5, first + 1, vertices,
        first + 2, vertices, first + 3, indices);
    accessors += text;
    std::snprintf(text, sizeof text,
                  R"(%s{"name":"grid_%d","primitives":[{"attributes":{"POSITION":%d,"NORMAL":%d,"TEXCOORD_0":%d},)"
                  R"("indices":%d,"material":%d}]})",
                  m == 0 ? "" : ",", m, first, first + 1, first + 2, first + 3, m % materialCount);
    meshes += text;
    // Tile nodes follow the 20 row nodes, so mesh m sits in node 20 + m. The translation is (m %
    // 10) × 34 in x and (m / 10) × 69 / 2 in z with integer division, so row 1 sits at 34 and row
    // 2 at 69.
    std::snprintf(text, sizeof text, R"(,{"name":"tile_%d","mesh":%d,"translation":[%d,0,%d]})", m, m,
                  (m % meshesPerRow) * columns / 2, (m / meshesPerRow) * rows / 2);
    nodes += text;
  }
  const int rowCount = meshCount / meshesPerRow;
  for (int row = 0; row < rowCount; ++row) {
    std::string children;
    for (int k = 0; k < meshesPerRow; ++k) {
      if (k > 0) children += ',';
      // Row row's children are tile nodes 20 + row × 10 through 20 + row × 10 + 9; for row 1 that
      // is nodes 30 to 39, which hold meshes 10 to 19.
      children += std::to_string(rowCount + row * meshesPerRow + k);
    }
    rowNodes += (row ? "," : "") + std::string(R"({"name":"row_)") + std::to_string(row) + R"(","children":[)" +
                children + "]}";
  }
  std::string roots, materials;
  // The scene's roots are the row nodes 0 to 19 only; tiles are reached through their rows.
  for (int row = 0; row < rowCount; ++row) roots += (row ? "," : "") + std::to_string(row);
  for (int k = 0; k < materialCount; ++k) {
    // The base colour's red channel comes out as 0.2, 0.3, 0.4 and 0.5 for materials 0 to 3.
    std::snprintf(text, sizeof text,
                  R"(%s{"name":"ground_%d","pbrMetallicRoughness":{"baseColorFactor":[0.%d,0.6,0.3,1],)"
                  R"("metallicFactor":0,"roughnessFactor":0.9}})",
                  k ? "," : "", k, 2 + k);
    materials += text;
  }
  // Node order matters: rowNodes comes first so its indices are 0 to 19, matching the roots and
  // children computed above. The leading comma of each tile's text lands after them.
  std::string json = R"({"asset":{"version":"2.0","generator":"gltf_bench"},"scene":0,"scenes":[{"nodes":[)" + roots +
                     R"(]}],"nodes":[)" + rowNodes + nodes + R"(],"meshes":[)" + meshes + R"(],"materials":[)" +
                     materials + R"(],"accessors":[)" + accessors + R"(],"bufferViews":[)" + views +
                     R"(],"buffers":[{"byteLength":)" + std::to_string(bin.size()) + "}]}";
  while (json.size() % 4 != 0) json += ' ';
  while (bin.size() % 4 != 0) bin.push_back(0);

  // The file is a 12-byte header (magic, version 2, total length), then the JSON chunk and the
  // binary chunk, each with an 8-byte length and type before its data; 28 counts those three
  // headers. The padding just above keeps each chunk's length a multiple of 4.
  std::vector<uint8_t> out{'g', 'l', 'T', 'F'};
  out.reserve(28 + json.size() + bin.size());
  appendValue<uint32_t>(out, 2);
  appendValue<uint32_t>(out, static_cast<uint32_t>(28 + json.size() + bin.size()));
  appendValue<uint32_t>(out, static_cast<uint32_t>(json.size()));
  appendValue<uint32_t>(out, 0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  // Binary chunk length after padding. The buffer's byteLength in the JSON was taken before
  // padding, and it is the same value here because every value appended is 4 bytes wide.
  appendValue<uint32_t>(out, static_cast<uint32_t>(bin.size()));
  appendValue<uint32_t>(out, 0x004E4942);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

// Reads the engine model from the models folder the build names. An empty folder or a missing or
// empty file gives nullptr, which the engine benchmarks and main treat as not installed.
Bytes engineGlb() {
  const std::string folder = TV_ASSIMP_MODELS_DIR;
  if (folder.empty()) return nullptr;
  std::ifstream in(std::filesystem::path(folder) / "glTF2" / "2CylinderEngine-glTF-Binary" / "2CylinderEngine.glb",
                   std::ios::binary);
  auto bytes =
      std::make_shared<std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes->empty() ? nullptr : bytes;
}

// Built on the first call and kept for the process, so the roughly 50 MB is generated once,
// outside any timed loop, and every run parses the same bytes.
const Bytes& grid() {
  static const Bytes bytes = std::make_shared<const std::vector<uint8_t>>(gridGlb());
  return bytes;
}

const Bytes& engine() {
  static const Bytes bytes = engineGlb();
  return bytes;
}

// What both sides must agree on: drawn primitives and their vertices.
struct Counts {
  size_t primitives = 0;
  size_t vertices = 0;
  // The defaulted comparison requires both counts to match.
  bool operator==(const Counts&) const = default;
};

// Our loader: the bytes into a GLTFResult, the loop run until it arrives.
Counts ours(const Bytes& bytes) {
  terravox::addons::GLTFLoader loader;
  bool done = false;
  Counts counts;
  std::exception_ptr failure;
  // parse answers through callbacks on the event loop rather than returning a value. The result or
  // failure is captured by reference, and done marks that one of them arrived.
  loader.parse(
      bytes, std::string("/"),
      [&](const terravox::addons::GLTFResult& result) {
        for (const auto& scene : result.scenes) {
          scene->traverse([&](terravox::engine::Object3D& node) {
            // Only nodes that carry geometry count, one primitive each, with the position
            // attribute's element count as their vertices.
            if (!node.geometry) return;
            ++counts.primitives;
            counts.vertices += node.geometry->getAttribute("position")->count();
          });
        }
        done = true;
      },
      [&](std::exception_ptr error) {
        failure = error;
        done = true;
      });
  while (!done) platform::EventLoop::current().runOnce(std::chrono::milliseconds(10));
  // A parse error surfaces as an exception in the caller; during the agreement check, main catches
  // it.
  if (failure) std::rethrow_exception(failure);
  return counts;
}

// Reports success without decoding, so image data costs the reference nothing and a model with
// images still loads.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

// The reference: tinygltf's model, then every accessor's elements copied out of its buffer view into an array of
// its own.
Counts reference(const Bytes& bytes) {
  tinygltf::TinyGLTF gltf;
  gltf.SetImageLoader(skipImage, nullptr);
  tinygltf::Model model;
  std::string error, warning;
  if (!gltf.LoadBinaryFromMemory(&model, &error, &warning, bytes->data(), static_cast<unsigned>(bytes->size()))) {
    throw std::runtime_error("tinygltf: " + error);
  }
  // One array per accessor, like the separate attribute arrays our loader's result holds.
  std::vector<std::vector<uint8_t>> arrays(model.accessors.size());
  for (size_t i = 0; i < model.accessors.size(); ++i) {
    const tinygltf::Accessor& accessor = model.accessors[i];
    // An accessor without a buffer view keeps an empty array.
    if (accessor.bufferView < 0) continue;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
    const size_t elementSize = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(accessor.componentType) *
                                                   tinygltf::GetNumComponentsInType(accessor.type));
    // ByteStride gives the view's byteStride, or the element size when the view is tightly packed.
    const size_t stride = static_cast<size_t>(accessor.ByteStride(view));
    const unsigned char* source = buffer.data() + view.byteOffset + accessor.byteOffset;
    std::vector<uint8_t>& array = arrays[i];
    array.resize(accessor.count * elementSize);
    // Packed data takes one memcpy. An interleaved view is copied element by element, for example
    // a 12-byte VEC3 taken out of each 32-byte stride.
    if (stride == elementSize) {
      std::memcpy(array.data(), source, array.size());
    } else {
      for (size_t e = 0; e < accessor.count; ++e)
        std::memcpy(&array[e * elementSize], source + e * stride, elementSize);
    }
  }
  // Keeps the copies from being optimised away, since nothing else reads them.
  benchmark::DoNotOptimize(arrays.data());
  // Placed primitives, as many times as nodes place their mesh.
  Counts counts;
  // Counted per node, so a mesh placed by two nodes counts twice; at() throws if a primitive lacks
  // POSITION.
  for (const tinygltf::Node& node : model.nodes) {
    if (node.mesh < 0) continue;
    for (const tinygltf::Primitive& primitive : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
      ++counts.primitives;
      counts.vertices += model.accessors[static_cast<size_t>(primitive.attributes.at("POSITION"))].count;
    }
  }
  return counts;
}

void setBytes(benchmark::State& state, const Bytes& bytes) {
  // Iterations times file size, so the report shows bytes per second of GLB input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}

void OursGrid(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ours(grid()));
  setBytes(state, grid());
}

void TinygltfGrid(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(reference(grid()));
  setBytes(state, grid());
}

void OursEngine(benchmark::State& state) {
  // Without the model the benchmark is reported as skipped and records no time, so report prints
  // nothing for it.
  if (!engine()) return state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state) benchmark::DoNotOptimize(ours(engine()));
  setBytes(state, engine());
}

void TinygltfEngine(benchmark::State& state) {
  if (!engine()) return state.SkipWithError("assimp-testmodels is not installed");
  for (auto _ : state) benchmark::DoNotOptimize(reference(engine()));
  setBytes(state, engine());
}

// Five repetitions each with aggregates only, timed in milliseconds, which report divides by 1e3
// to get seconds.
BENCHMARK(OursGrid)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(TinygltfGrid)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(OursEngine)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(TinygltfEngine)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Our time over the reference's on one file, from rounds that run ours and then the reference.
double alternatingRatio(const Bytes& bytes, int rounds) {
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    // Each round yields one ratio of ours over the reference from timedRatio, with both run back
    // to back under the same machine state.
    ratios.push_back(timedRatio([&] { benchmark::DoNotOptimize(ours(bytes)); },
                                [&] { benchmark::DoNotOptimize(reference(bytes)); }));
  }
  return medianOf(std::move(ratios));
}

void report(const RatioReporter& reporter, const char* label, const Bytes& bytes, const char* oursName,
            const char* theirsName, int rounds) {
  // A skipped or unrun benchmark gives no positive time, and then no line is printed.
  const double oursSeconds = reporter.time(oursName) / 1e3;
  const double theirsSeconds = reporter.time(theirsName) / 1e3;
  if (oursSeconds <= 0 || theirsSeconds <= 0) return;
  // Decimal megabytes: about 52 MB parsed in 0.2 s reads as about 260 MB/s.
  const double megabytes = static_cast<double>(bytes->size()) / 1e6;
  char line[400];
  // alternatingRatio runs its rounds here, as an argument, after all benchmarks have finished.
  std::snprintf(line, sizeof line,
                "gltf_bench %s (%.1f MB): ours %.1f ms, %.1f MB/s; tinygltf %.1f ms, %.1f MB/s; ours/reference %.3f "
                "(runs), %.3f (alternating rounds)",
                label, megabytes, oursSeconds * 1e3, megabytes / oursSeconds, theirsSeconds * 1e3,
                megabytes / theirsSeconds, oursSeconds / theirsSeconds, alternatingRatio(bytes, rounds));
  platform::Console::print(line);
}

bool agree(const char* label, const Bytes& bytes) {
  const Counts mine = ours(bytes), theirs = reference(bytes);
  // Requiring at least one primitive keeps two empty results from passing as agreement.
  if (mine == theirs && mine.primitives > 0) return true;
  platform::Console::print(std::string("gltf_bench: on ") + label + " our loader placed " +
                           std::to_string(mine.primitives) + " primitives of " + std::to_string(mine.vertices) +
                           " vertices, tinygltf " + std::to_string(theirs.primitives) + " of " +
                           std::to_string(theirs.vertices));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Any argument the library did not consume ends the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The loader's futures belong to the thread's event loop.
  platform::EventLoop loop;
  try {
    // Both loaders must agree before anything is timed. The engine model is checked only if it is
    // present, and a throw from either loader is printed and ends the run.
    if (!agree("the grid", grid()) || (engine() && !agree("2CylinderEngine.glb", engine()))) return 1;
  } catch (const std::exception& e) {
    platform::Console::print(std::string("gltf_bench: ") + e.what());
    return 1;
  }
  RatioReporter reporter;
  // The reporter records each benchmark's time by name, for report to read afterwards.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // 7 alternating rounds for the large grid and 21 for the smaller engine model.
  report(reporter, "grid of 200 meshes", grid(), "OursGrid", "TinygltfGrid", 7);
  if (engine()) report(reporter, "2CylinderEngine.glb", engine(), "OursEngine", "TinygltfEngine", 21);
  return 0;
}
