// Measures the two text jobs of choosing and building a program. First, the parameter record and cache key of a
// standard material lit by four point lights and two shadow-casting directional lights, beside the same record
// with its key written by fmt::format_to from the same pieces. Second, the body assembly of a synthetic 50 KB
// shader (200 chunk includes, 8 unrolled loops) by our scanners, beside RE2 running the two patterns of the
// assembly rules (include lines and unroll blocks). Each pair is checked for equal output first; afterwards the
// program prints our time over the reference's. Third, a shadow pass over 300 casters (skinned, plain and morphed
// meshes, all drawn with the shared depth material) in two orders, the kinds alternating and the kinds grouped, on a
// gl object that only counts calls: it prints program look-ups per pass and ns per draw of both. That one is a
// measurement of what alternating kinds cost the shared material; it has no reference and no goal.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <re2/re2.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CountingGl.h"
#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/webgl/ProgramRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/renderers/webgl/detail/ShaderSourceText.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/openGL/GLSymbolResolver.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace {

using namespace terravox::engine;

// The key and record need only the limits the capabilities read; nothing here reaches GL.
class NoGLResolver : public terravox_gl::GLSymbolResolver {
 public:
  // Opening does nothing and both symbol queries answer null for every name, so no GL entry point
  // is ever resolved through this resolver.
  void openLibrary() override {}
  void* libraryExport(const char*) override { return nullptr; }
  void* procAddress(const char*) override { return nullptr; }
};

// Answers every getParameter query with 16 and every extension query with an empty list, so the
// capabilities built over it read the same limits on each run and find no extensions.
class LimitsOnlyGl : public terravox_gl::OpenGLContextDesktop {
 public:
  // The resolver is handed over as a unique_ptr, so the OpenGLLibrary owns it, and the library is
  // shared with the base context.
  LimitsOnlyGl() : OpenGLContextDesktop(std::make_shared<terravox_gl::OpenGLLibrary>(std::make_unique<NoGLResolver>())) {}
  platform::Value getParameter(int) override { return int64_t{16}; }
  std::vector<std::string> getExtension(const std::string&) override { return {}; }
};

// Every query returns a constant, and setRenderTarget and render do nothing, so each getParameters
// call in the key benchmarks and in main sees the same renderer state.
class BenchRenderer : public ProgramRenderer, public Renderer {
 public:
  // Keeps only a reference to the gl object; KeySetup declares gl before renderer, so the context
  // is built first and destroyed last.
  explicit BenchRenderer(terravox_gl::OpenGLContextDesktop& gl) : gl_(gl) {}
  terravox_gl::OpenGLContextDesktop& programGl() override { return gl_; }
  bool checkShaderErrors() const override { return true; }
  int outputEncoding() const override { return 3000; }
  bool hasCurrentRenderTarget() const override { return false; }
  int programToneMapping() const override { return 0; }
  bool shadowMapEnabled() const override { return true; }
  int shadowMapType() const override { return 1; }
  bool physicallyCorrectLights() const override { return false; }
  std::shared_ptr<RenderTarget> getRenderTarget() const override { return nullptr; }
  void setRenderTarget(std::shared_ptr<RenderTarget>, int, int) override {}
  void render(const std::shared_ptr<Object3D>&, const std::shared_ptr<Camera>&) override {}

 private:
  terravox_gl::OpenGLContextDesktop& gl_;
};

// Members are constructed in declaration order, and each one built from another (renderer from gl,
// capabilities from gl and extensions, clipping from properties, programs from most of the rest)
// is declared after it; reordering them would pass a member that is not yet constructed.
struct KeySetup {
  LimitsOnlyGl gl;
  BenchRenderer renderer{gl};
  WebGLExtensions extensions{gl};
  WebGLCapabilities capabilities{gl, extensions, {}};
  WebGLProperties properties;
  WebGLClipping clipping{properties};
  WebGLCubeMaps cubemaps{renderer};
  WebGLCubeUVMaps cubeuvmaps{renderer};
  WebGLPrograms programs{renderer, cubemaps, cubeuvmaps, capabilities, nullptr, clipping};
  MeshStandardMaterial material;
  Mesh mesh{std::make_shared<BufferGeometry>()};
  // Four point lights and two directional lights, both with shadow maps, filled by a lambda that
  // is invoked at once so the member can be built in its declaration.
  WebGLPrograms::LightCounts lights = [] {
    WebGLPrograms::LightCounts counts;
    counts.point = 4;
    counts.directional = 2;
    counts.directionalShadowMap = 2;
    return counts;
  }();
};

// Built on the first call, which is in main before any benchmark runs, then shared by the equality
// check and both key benchmarks, so all three use one set of programs and one material.
KeySetup& keySetup() {
  static KeySetup setup;
  return setup;
}

// The reference: the same pieces in the same order, written by fmt.
std::string fmtKey(const WebGLParameters& p) {
  // The whole key is written into one memory_buffer and converted to a string once, at the end.
  fmt::memory_buffer out;
  // An empty optional is written as the text "null"; a present one as its decimal digits.
  auto optional = [](const std::optional<int>& v) { return v ? fmt::to_string(*v) : std::string("null"); };
  // Packs the flags into an int64_t with the first flag at bit 0, e.g. {true, false, true} gives 1
  // | 4 = 5; the two lists below hold 31 and 24 flags, so every bit fits.
  auto mask = [](std::initializer_list<bool> flags) {
    int64_t bits = 0;
    int bit = 0;
    // The false branch is a comma expression, so the bit position moves on even for a clear flag;
    // without it every later flag would land one bit too low.
    for (bool flag : flags) bits |= flag ? int64_t{1} << bit++ : (bit++, 0);
    return bits;
  };
  // A material with a shaderID is keyed by that id alone; otherwise both custom shader ids are
  // written, with 0 for an absent one.
  if (p.shaderID) {
    fmt::format_to(std::back_inserter(out), "{}", *p.shaderID);
  } else {
    fmt::format_to(std::back_inserter(out), "{}{}", p.customVertexShaderID.value_or(0), p.customFragmentShaderID.value_or(0));
  }
  // Each define is written as its name followed by its value's text, in the container's iteration
  // order.
  if (p.defines) {
    for (const auto& [name, value] : *p.defines) fmt::format_to(std::back_inserter(out), "{}{}", name, value.toString());
  }
  // Twenty-one pieces are written with no separators, so the order must match the key under test
  // exactly or main's comparison fails.
  fmt::format_to(std::back_inserter(out), "{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}{}", p.precision, p.outputEncoding,
                 optional(p.envMapMode), optional(p.combine), p.vertexUvs, p.fogExp2, p.sizeAttenuation,
                 p.morphTargetsCount, p.numDirLights, p.numPointLights, p.numSpotLights, p.numHemiLights,
                 p.numRectAreaLights, p.numDirLightShadows, p.numPointLightShadows, p.numSpotLightShadows,
                 p.shadowMapType, p.toneMapping, p.numClippingPlanes, p.numClipIntersection, optional(p.depthPacking));
  // The two masks, then the literal 3000, then the material's custom program cache key.
  fmt::format_to(
      std::back_inserter(out), "{}{}3000{}",
      mask({p.isWebGL2, p.supportsVertexTextures, p.instancing, p.instancingColor, p.map, p.matcap, p.envMap,
            p.lightMap, p.aoMap, p.emissiveMap, p.bumpMap, p.normalMap, p.objectSpaceNormalMap, p.tangentSpaceNormalMap,
            p.clearcoat, p.clearcoatMap, p.clearcoatRoughnessMap, p.clearcoatNormalMap, p.displacementMap,
            p.specularMap, p.roughnessMap, p.metalnessMap, p.gradientMap, p.alphaMap, p.alphaTest, p.vertexColors,
            p.vertexAlphas, p.vertexUvs, p.vertexTangents, p.uvsVertexOnly, p.fog}),
      mask({p.useFog, p.flatShading, p.logarithmicDepthBuffer, p.skinning, p.morphTargets, p.morphNormals,
            p.morphColors, p.premultipliedAlpha, p.shadowMapEnabled, p.physicallyCorrectLights, p.doubleSided,
            p.flipSided, p.useDepthPacking, p.dithering, p.specularIntensityMap, p.specularColorMap, p.transmission,
            p.transmissionMap, p.thicknessMap, p.sheen, p.sheenColorMap, p.sheenRoughnessMap, p.decodeVideoTexture,
            p.opaque}),
      p.customProgramCacheKey);
  return fmt::to_string(out);
}

// Each iteration builds a fresh parameter record and then the engine's cache key from it, so the
// time covers both jobs together.
void ParametersAndKey(benchmark::State& state) {
  KeySetup& s = keySetup();
  for (auto _ : state) {
    const auto parameters = s.programs.getParameters(s.material, s.lights, 2, nullptr, s.mesh);
    benchmark::DoNotOptimize(s.programs.getProgramCacheKey(*parameters));
  }
}
BENCHMARK(ParametersAndKey)->Repetitions(5)->ReportAggregatesOnly(true);

// The record step repeats the one above, so the two benchmarks differ only in how the key text is
// written.
void ParametersAndFmtKey(benchmark::State& state) {
  KeySetup& s = keySetup();
  for (auto _ : state) {
    const auto parameters = s.programs.getParameters(s.material, s.lights, 2, nullptr, s.mesh);
    benchmark::DoNotOptimize(fmtKey(*parameters));
  }
}
BENCHMARK(ParametersAndFmtKey)->Repetitions(5)->ReportAggregatesOnly(true);

// A synthetic body of about 50 KB: 200 include lines naming 40 chunks (some of which include another), 8 unroll
// blocks over light arrays, and filler statements between them.
struct Assembly {
  // std::less<> makes the lookup transparent, so lookup can search with a string_view without
  // building a std::string.
  std::map<std::string, std::string, std::less<>> chunks;
  std::string body;

  Assembly() {
    // Forty chunks of four lines each; every fifth one (0, 5, ..., 35) ends with an include of its
    // leaf, so includes nest two levels deep, and only those 8 of the 40 leaves are ever reached.
    for (int c = 0; c < 40; ++c) {
      std::string text;
      for (int line = 0; line < 4; ++line) {
        text += "vec3 chunk" + std::to_string(c) + "_" + std::to_string(line) + " = vec3( 0.5 ) * float( " +
                std::to_string(line) + " );\n";
      }
      if (c % 5 == 0) text += "#include <leaf" + std::to_string(c) + ">\n";
      chunks["chunk" + std::to_string(c)] = text;
      chunks["leaf" + std::to_string(c)] = "float leaf" + std::to_string(c) + " = 1.0;\n";
    }
    // Round i includes chunk i % 40, so each chunk appears five times, followed by three filler
    // lines.
    for (int i = 0; i < 200; ++i) {
      body += "\t#include <chunk" + std::to_string(i % 40) + ">\n";
      body += "float filler" + std::to_string(i) + " = dot( normal, vec3( 0.25, 0.5, 0.75 ) ) * 2.0;\n";
      body += "vec4 fillerColor" + std::to_string(i) + " = texture2D( map, vUv ) * vec4( vec3( 0.9 ), 1.0 );\n";
      body += "// filler comment that pads the body out to a realistic size for a shader\n";
      // Rounds 12, 37, ..., 187 add an unroll block, eight in all; each loops i from 0 to 4 and
      // uses both [ i ] and UNROLLED_LOOP_INDEX.
      if (i % 25 == 12) {
        body +=
            "#pragma unroll_loop_start\nfor ( int i = 0; i < 4; i ++ ) {\n"
            "\tpointLight = pointLights[ i ];\n\tgetPointLightInfo( pointLight, geometry, directLight );\n"
            "\tRE_Direct( directLight, geometry, material, reflectedLight, UNROLLED_LOOP_INDEX );\n"
            "}\n#pragma unroll_loop_end\n";
      }
    }
    while (body.size() < 50 * 1024) body += "// padding to fifty kilobytes of shader text\n";
  }

  // Answers null for an unknown name; the pointer points into the map, which lives as long as the
  // static Assembly.
  const std::string* lookup(std::string_view name) const {
    const auto found = chunks.find(name);
    return found == chunks.end() ? nullptr : &found->second;
  }
};

// Built on first use and shared by main's check and both assembly benchmarks.
const Assembly& assembly() {
  static const Assembly data;
  return data;
}

// Includes are resolved first and loops are unrolled over the result, the same order re2Assemble
// uses, so an unroll block brought in by a chunk would be expanded as well.
std::string scannerAssemble(const Assembly& a) {
  return detail::unrollLoops(
      detail::resolveIncludes(a.body, [&a](std::string_view name) { return a.lookup(name); }));
}

// The reference: the two patterns of the assembly rules, run by RE2.
const RE2& includePattern() {
  // Group 1 is the whole include line with its leading spaces and tabs, group 2 the chunk name;
  // the match stops before the newline, so replacing it drops the indentation and keeps the line
  // break.
  static const RE2 pattern("([ \\t]*#include +<([\\w\\d./]+)>)");
  return pattern;
}

const RE2& unrollPattern() {
  static const RE2 pattern(
      "(#pragma unroll_loop_start\\s+for\\s*\\(\\s*int\\s+i\\s*=\\s*(\\d+)\\s*;\\s*i\\s*<\\s*(\\d+)\\s*;\\s*i\\s*\\+\\+"
      "\\s*\\)\\s*{([\\s\\S]+?)}\\s+#pragma unroll_loop_end)");
  return pattern;
}

// Copies the text between matches unchanged and puts each chunk in place of its include line,
// resolving the chunk recursively so that leaf includes inside chunks are expanded too.
std::string re2Includes(const std::string& text, const Assembly& a) {
  std::string out;
  re2::StringPiece input(text);
  re2::StringPiece whole;
  std::string name;
  const char* copied = text.data();
  // FindAndConsume moves input past each match, and whole points into text, so copied through
  // whole.data() is exactly the unmatched text before this include.
  while (RE2::FindAndConsume(&input, includePattern(), &whole, &name)) {
    out.append(copied, whole.data());
    out += re2Includes(*a.lookup(name), a);
    copied = whole.data() + whole.size();
  }
  // Copies the tail after the last include, or the whole text when there is none.
  out.append(copied, text.data() + text.size());
  return out;
}

std::string re2Unroll(const std::string& text) {
  // Matches an index [ i ] with any spacing inside the brackets.
  static const RE2 indexPattern("\\[\\s*i\\s*\\]");
  std::string out;
  re2::StringPiece input(text);
  re2::StringPiece whole;
  int start = 0;
  int end = 0;
  std::string body;
  const char* copied = text.data();
  while (RE2::FindAndConsume(&input, unrollPattern(), &whole, &start, &end, &body)) {
    out.append(copied, whole.data());
    for (int i = start; i < end; ++i) {
      std::string copy = body;
      std::string index = "[";
      index += std::to_string(i);
      index += ']';
      RE2::GlobalReplace(&copy, indexPattern, index);
      // A plain string pattern here is turned into a temporary RE2, so this pattern is compiled
      // again on every call.
      RE2::GlobalReplace(&copy, "UNROLLED_LOOP_INDEX", std::to_string(i));
      out += copy;
    }
    copied = whole.data() + whole.size();
  }
  out.append(copied, text.data() + text.size());
  return out;
}

std::string re2Assemble(const Assembly& a) { return re2Unroll(re2Includes(a.body, a)); }

// Bytes processed counts the 50 KB input body, not the longer assembled output, so both assembly
// benchmarks report throughput over the same bytes.
void ScannerAssembly(benchmark::State& state) {
  const Assembly& a = assembly();
  for (auto _ : state) benchmark::DoNotOptimize(scannerAssemble(a));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.body.size()));
}
BENCHMARK(ScannerAssembly)->Repetitions(5)->ReportAggregatesOnly(true);

void Re2Assembly(benchmark::State& state) {
  const Assembly& a = assembly();
  for (auto _ : state) benchmark::DoNotOptimize(re2Assemble(a));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.body.size()));
}
BENCHMARK(Re2Assembly)->Repetitions(5)->ReportAggregatesOnly(true);

// The shadow pass: a renderer on a counting gl object whose programs report the deformation uniforms as active.
// A program look-up builds one parameter record, which asks the renderer for the shadow type exactly once, so
// this renderer counts look-ups there.
class LookupCountingRenderer : public WebGLRenderer {
 public:
  using WebGLRenderer::WebGLRenderer;
  // Counts every call; the counter is mutable because this override is const.
  int shadowMapType() const override {
    ++lookups;
    return WebGLRenderer::shadowMapType();
  }
  mutable int64_t lookups = 0;
};

// 300 divides by 3, giving 100 casters of each kind when grouped, and by 20, giving 15 rows of 20
// in the layout.
constexpr int kCasters = 300;

struct ShadowScene {
  explicit ShadowScene(bool grouped) {
    using GL = terravox_gl::OpenGLContextDesktop;
    // Set before the renderer is built: the uniforms, with their counts and type codes, and the
    // attributes that the counting gl reports as active in each program.
    gl.reportActive({{"projectionMatrix", 1, GL::FLOAT_MAT4},
                     {"modelViewMatrix", 1, GL::FLOAT_MAT4},
                     {"bindMatrix", 1, GL::FLOAT_MAT4},
                     {"bindMatrixInverse", 1, GL::FLOAT_MAT4},
                     {"boneTexture", 1, 35678},
                     {"boneTextureSize", 1, GL::INT},
                     {"morphTargetBaseInfluence", 1, GL::FLOAT},
                     {"morphTargetsTexture", 1, 36289},
                     {"morphTargetsTextureSize", 1, 35667},
                     {"morphTargetInfluences[0]", 2, GL::FLOAT}},
                    {{"position", 1, 35665}, {"skinIndex", 1, 35666}, {"skinWeight", 1, 35666}});
    // The renderer draws through the counting gl, and shadow maps are switched on so that each
    // pass renders the casters into the sun's map.
    renderer = std::make_unique<LookupCountingRenderer>(gl, platform::ValueMap{{"width", 1440}, {"height", 900}});
    renderer->shadowMap.enabled = true;

    auto plain = std::make_shared<BoxGeometry>(0.5, 0.5, 0.5);
    auto skinned = std::make_shared<BoxGeometry>(0.5, 0.5, 0.5);
    // The box's vertex count, read from its position attribute, sizes the skin and morph arrays
    // below.
    const size_t vertices = skinned->attributes.find("position")->get()->count();
    auto zeros = [](size_t count) {
      return std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array(count), 4);
    };
    // Zero-filled arrays of four floats per vertex: one index set and one weight set per vertex.
    skinned->setAttribute("skinIndex", zeros(vertices * 4));
    skinned->setAttribute("skinWeight", zeros(vertices * 4));
    auto morphed = std::make_shared<BoxGeometry>(0.5, 0.5, 0.5);
    // Two morph targets of three floats per vertex, all zero, marked relative to the base
    // positions.
    morphed->morphAttributes.set(
        "position", {std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array(vertices * 3), 3),
                     std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array(vertices * 3), 3)});
    morphed->morphTargetsRelative = true;
    // All 300 meshes share this one material.
    auto material = std::make_shared<MeshBasicMaterial>();

    for (int i = 0; i < kCasters; ++i) {
      // Alternating: skinned, plain, morphed, skinned, ...; grouped: 100 of each kind in a row.
      const int kind = grouped ? i / (kCasters / 3) : i % 3;
      std::shared_ptr<Mesh> mesh;
      if (kind == 0) {
        // Each skinned caster gets one child bone; its world matrix is updated before bind, so the
        // bind matrix is the mesh's current world matrix.
        auto skin = std::make_shared<SkinnedMesh>(skinned, material);
        auto bone = std::make_shared<Bone>();
        skin->add(bone);
        skin->updateMatrixWorld();
        skin->bind(std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{bone}), skin->matrixWorld);
        mesh = skin;
      } else {
        // Plain and morphed casters share the Mesh class and differ only in geometry; only the
        // morphed ones call updateMorphTargets.
        mesh = std::make_shared<Mesh>(kind == 1 ? plain : morphed, material);
        if (kind == 2) mesh->updateMorphTargets();
      }
      // Lays the casters out on a grid with x from -10 to 9 and z from -7.5 to 6.5; for example
      // caster 45 stands at (-5, 0, -5.5).
      mesh->position.set((i % 20) - 10.0, 0, (i / 20) - 7.5);
      mesh->castShadow = true;
      scene->add(mesh);
    }
    sun->position.set(2, 20, 1);
    sun->castShadow = true;
    // The sun's shadow camera spans a 30 by 30 box around its axis.
    sun->shadow->camera->left = -15;
    sun->shadow->camera->right = 15;
    sun->shadow->camera->top = 15;
    sun->shadow->camera->bottom = -15;
    sun->shadow->camera->updateProjectionMatrix();
    scene->add(sun);
    // All world matrices are updated once, before the constructor's first pass.
    scene->updateMatrixWorld();
    lights.push_back(sun);
    // The first pass builds the programs and vertex arrays; the loop reuses them.
    pass();
  }

  // One shadow-map render of the whole scene for the sun, with the scene camera passed as the
  // viewer.
  void pass() { renderer->shadowMap.render(lights, *scene, *camera); }

  // gl is declared before renderer, so it outlives the renderer that draws through it.
  terravox_bench::CountingGl gl;
  std::unique_ptr<LookupCountingRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(60, 1.6, 0.1, 200);
  std::shared_ptr<DirectionalLight> sun = std::make_shared<DirectionalLight>(0xffffff);
  std::vector<std::shared_ptr<Light>> lights;
};

// The scene, including its first pass, is built before the timed loop; kAvgIterations divides both
// totals by the iteration count to give per-pass figures.
void shadowPass(benchmark::State& state, bool grouped) {
  ShadowScene world(grouped);
  const int64_t lookupsBefore = world.renderer->lookups;
  // Discards the GL calls made while the scene was built and first drawn, so the counter covers
  // only timed passes.
  world.gl.resetCalls();
  for (auto _ : state) world.pass();
  state.counters["lookups/pass"] = benchmark::Counter(static_cast<double>(world.renderer->lookups - lookupsBefore),
                                                      benchmark::Counter::kAvgIterations);
  state.counters["GL calls/pass"] =
      benchmark::Counter(static_cast<double>(world.gl.calls()), benchmark::Counter::kAvgIterations);
}

void ShadowPassAlternating(benchmark::State& state) { shadowPass(state, false); }
BENCHMARK(ShadowPassAlternating)->Repetitions(5)->ReportAggregatesOnly(true);

void ShadowPassGrouped(benchmark::State& state) { shadowPass(state, true); }
BENCHMARK(ShadowPassGrouped)->Repetitions(5)->ReportAggregatesOnly(true);

// Look-ups of one pass, counted outside the timed loops.
int64_t lookupsPerPass(bool grouped) {
  // A fresh scene, so the pass counted here is the one that follows the constructor's first pass,
  // outside any timed loop.
  ShadowScene world(grouped);
  const int64_t before = world.renderer->lookups;
  world.pass();
  return world.renderer->lookups - before;
}

// Prints nothing when either time is not positive.
void printRatio(const RatioReporter& reporter, const char* what, const char* ours, const char* theirs) {
  const double oursTime = reporter.time(ours);
  const double theirsTime = reporter.time(theirs);
  if (oursTime <= 0 || theirsTime <= 0) return;
  char line[200];
  std::snprintf(line, sizeof line, "%s: ours / reference = %.2f (medians of the runs above)", what,
                oursTime / theirsTime);
  platform::Console::print(line);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Both checks run before any benchmark: the engine key must equal fmtKey on one record, and the
  // two assemblies must produce the same text; otherwise main exits with 1.
  KeySetup& s = keySetup();
  const auto parameters = s.programs.getParameters(s.material, s.lights, 2, nullptr, s.mesh);
  if (s.programs.getProgramCacheKey(*parameters) != fmtKey(*parameters)) {
    platform::Console::print("program_bench: the cache key and the fmt reference differ");
    return 1;
  }
  if (scannerAssemble(assembly()) != re2Assemble(assembly())) {
    platform::Console::print("program_bench: the scanner assembly and the RE2 reference differ");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printRatio(reporter, "parameters and cache key of a lit standard material (beside fmt::format_to)",
             "ParametersAndKey", "ParametersAndFmtKey");
  printRatio(reporter, "assembly of a 50 KB body with 200 includes and 8 unrolled loops (beside RE2)",
             "ScannerAssembly", "Re2Assembly");
  // ns per draw is the pass time over 300 casters, e.g. a 90,000 ns pass gives 300 ns;
  // lookupsPerPass builds a new scene for every line printed.
  for (const bool grouped : {false, true}) {
    const double time = reporter.time(grouped ? "ShadowPassGrouped" : "ShadowPassAlternating");
    if (time <= 0) continue;
    char line[200];
    std::snprintf(line, sizeof line, "shadow pass over %d casters, kinds %s: %lld program look-ups per pass, %.0f ns per draw",
                  kCasters, grouped ? "grouped" : "alternating", static_cast<long long>(lookupsPerPass(grouped)),
                  time / kCasters);
    platform::Console::print(line);
  }
  return 0;
}
