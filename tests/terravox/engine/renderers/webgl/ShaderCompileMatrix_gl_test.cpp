// Every vertex and fragment pair of the shader library, selected by a material or not, assembled from program
// records with each feature switched on in turn and with all compatible features at once, then compiled and
// linked on the headless context and checked by glslangValidator as GLSL 4.10 core. A feature is compiled for a
// pair when one of its defines (or counts) occurs in the pair's expanded text: otherwise it only adds a define line
// that nothing reads, and the pair's plain row already covers that text. Also the shader form the effects use, and
// the colour-space chunk that no library shader includes.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GlslValidator.h"
#include "ProgramsGLTest.h"
#include "platform/Console.h"
#include "support/GLTest.h"
#include "terravox/engine/renderers/shaders/ShaderChunk.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/renderers/webgl/WebGLProgramExtra.h"

namespace terravox::engine {
namespace {

using Change = std::function<void(WebGLParameters&)>;

// A named change to a program record: `change` sets fields on a fresh record of a pair, and `name`
// is both the case label and the key that everything() looks features up by, so renaming an entry
// here means renaming it in that list too.
struct Feature {
  std::string name;
  Change change;
  // The words of the shader texts the feature switches; the feature is compiled where one occurs.
  std::vector<std::string> words;
};

// The map features call this next to their own flag, so each of them also turns on vertex uvs; the
// "uvs" row applies it alone.
void withUv(WebGLParameters& p) { p.vertexUvs = true; }

// Switches on the lights given as counts; `shadows` of each kind cast shadows of that map type.
Change lights(int count, int shadows = 0, int shadowType = 1) {
  // The closure captures the three counts by value, so each table entry keeps its own numbers.
  return [=](WebGLParameters& p) {
    // Every one of the five light kinds gets the same count; for example, lights(3) gives three
    // directional, three point, three spot, three hemisphere and three rect-area lights.
    p.numDirLights = p.numPointLights = p.numSpotLights = p.numHemiLights = p.numRectAreaLights = count;
    // With no shadows the shadow-map switch and type are left untouched, so shadowType only
    // matters when shadows is above zero.
    if (shadows > 0) {
      p.shadowMapEnabled = true;
      p.shadowMapType = shadowType;
      // Shadow counts go to directional, point and spot lights only; hemisphere and rect-area
      // lights get none. For example, lights(2, 1, 3) gives two lights of each kind, one shadowed
      // light of each of these three kinds, and map type 3.
      p.numDirLightShadows = p.numPointLightShadows = p.numSpotLightShadows = shadows;
    }
  };
}

// Always two targets; normals and colours are added on top of positions.
Change morph(bool normals, bool colors) {
  return [=](WebGLParameters& p) {
    p.morphTargets = true;
    p.morphTargetsCount = 2;
    p.morphNormals = normals;
    p.morphColors = colors;
    // The stride counts the attributes packed per target: positions always, plus one for normals
    // and one for colours, so morph(true, true) gives 3 and morph(false, false) gives 1.
    p.morphTextureStride = 1 + (normals ? 1 : 0) + (colors ? 1 : 0);
  };
}

// `combine` is the blend of the environment colour; the table uses 0, 1 and 2 with mode 301 for
// its multiply, mix and add rows.
Change envMap(int mode, int combine = 0) {
  return [=](WebGLParameters& p) {
    p.envMap = true;
    p.envMapMode = mode;
    p.combine = combine;
    // Only mode 306, the cube-UV map, sets a cube-UV height; other modes leave the record's value
    // as it was.
    if (mode == 306) p.cubeUVHeight = 256;
  };
}

// Built once on first use and returned by reference, so the matrix test and everything() walk the
// same entries in the same order.
const std::vector<Feature>& features() {
  static const std::vector<Feature> table = {
      {"map", [](WebGLParameters& p) { p.map = true; withUv(p); }, {"USE_MAP"}},
      {"video map", [](WebGLParameters& p) { p.map = true; p.decodeVideoTexture = true; withUv(p); },
       {"DECODE_VIDEO_TEXTURE"}},
      {"matcap", [](WebGLParameters& p) { p.matcap = true; }, {"USE_MATCAP"}},
      {"cube map, multiply", envMap(301, 0), {"USE_ENVMAP"}},
      {"cube map, mix", envMap(301, 1), {"USE_ENVMAP"}},
      {"cube map, add", envMap(301, 2), {"USE_ENVMAP"}},
      {"cube map, refraction", envMap(302, 0), {"USE_ENVMAP"}},
      {"cube-UV map", envMap(306, 0), {"USE_ENVMAP"}},
      {"light map", [](WebGLParameters& p) { p.lightMap = true; }, {"USE_LIGHTMAP"}},
      {"occlusion map", [](WebGLParameters& p) { p.aoMap = true; }, {"USE_AOMAP"}},
      {"emissive map", [](WebGLParameters& p) { p.emissiveMap = true; withUv(p); }, {"USE_EMISSIVEMAP"}},
      {"bump map", [](WebGLParameters& p) { p.bumpMap = true; withUv(p); }, {"USE_BUMPMAP"}},
      {"tangent-space normal map",
       [](WebGLParameters& p) { p.normalMap = p.tangentSpaceNormalMap = true; withUv(p); }, {"USE_NORMALMAP"}},
      {"tangent-space normal map with tangents",
       [](WebGLParameters& p) { p.normalMap = p.tangentSpaceNormalMap = p.vertexTangents = true; withUv(p); },
       {"USE_NORMALMAP", "USE_TANGENT"}},
      {"object-space normal map",
       [](WebGLParameters& p) { p.normalMap = p.objectSpaceNormalMap = true; withUv(p); }, {"USE_NORMALMAP"}},
      {"tangents", [](WebGLParameters& p) { p.vertexTangents = true; }, {"USE_TANGENT"}},
      {"clear coat", [](WebGLParameters& p) { p.clearcoat = true; }, {"USE_CLEARCOAT", "PHYSICAL"}},
      {"clear-coat map", [](WebGLParameters& p) { p.clearcoat = p.clearcoatMap = true; withUv(p); },
       {"USE_CLEARCOATMAP"}},
      {"clear-coat roughness map",
       [](WebGLParameters& p) { p.clearcoat = p.clearcoatRoughnessMap = true; withUv(p); },
       {"USE_CLEARCOAT_ROUGHNESSMAP"}},
      {"clear-coat normal map", [](WebGLParameters& p) { p.clearcoat = p.clearcoatNormalMap = true; withUv(p); },
       {"USE_CLEARCOAT_NORMALMAP"}},
      {"displacement map",
       [](WebGLParameters& p) { p.displacementMap = p.supportsVertexTextures = true; withUv(p); },
       {"USE_DISPLACEMENTMAP"}},
      {"specular map", [](WebGLParameters& p) { p.specularMap = true; withUv(p); }, {"USE_SPECULARMAP"}},
      {"specular intensity map", [](WebGLParameters& p) { p.specularIntensityMap = true; withUv(p); },
       {"USE_SPECULARINTENSITYMAP"}},
      {"specular colour map", [](WebGLParameters& p) { p.specularColorMap = true; withUv(p); },
       {"USE_SPECULARCOLORMAP"}},
      {"roughness map", [](WebGLParameters& p) { p.roughnessMap = true; withUv(p); }, {"USE_ROUGHNESSMAP"}},
      {"metalness map", [](WebGLParameters& p) { p.metalnessMap = true; withUv(p); }, {"USE_METALNESSMAP"}},
      {"alpha map", [](WebGLParameters& p) { p.alphaMap = true; withUv(p); }, {"USE_ALPHAMAP"}},
      {"alpha test", [](WebGLParameters& p) { p.alphaTest = true; }, {"USE_ALPHATEST"}},
      {"sheen", [](WebGLParameters& p) { p.sheen = true; }, {"USE_SHEEN"}},
      {"sheen colour map", [](WebGLParameters& p) { p.sheen = p.sheenColorMap = true; withUv(p); },
       {"USE_SHEENCOLORMAP"}},
      {"sheen roughness map", [](WebGLParameters& p) { p.sheen = p.sheenRoughnessMap = true; withUv(p); },
       {"USE_SHEENROUGHNESSMAP"}},
      {"transmission", [](WebGLParameters& p) { p.transmission = true; }, {"USE_TRANSMISSION"}},
      {"transmission map", [](WebGLParameters& p) { p.transmission = p.transmissionMap = true; withUv(p); },
       {"USE_TRANSMISSIONMAP"}},
      {"thickness map", [](WebGLParameters& p) { p.transmission = p.thicknessMap = true; withUv(p); },
       {"USE_THICKNESSMAP"}},
      {"vertex colours", [](WebGLParameters& p) { p.vertexColors = true; }, {"USE_COLOR"}},
      {"vertex colours with alpha", [](WebGLParameters& p) { p.vertexColors = p.vertexAlphas = true; },
       {"USE_COLOR_ALPHA"}},
      {"uvs", withUv, {"USE_UV"}},
      {"uvs in the vertex stage only", [](WebGLParameters& p) { p.vertexUvs = p.uvsVertexOnly = true; },
       {"UVS_VERTEX_ONLY"}},
      {"gradient map", [](WebGLParameters& p) { p.gradientMap = true; withUv(p); }, {"USE_GRADIENTMAP"}},
      {"flat shading", [](WebGLParameters& p) { p.flatShading = true; }, {"FLAT_SHADED"}},
      {"double sided", [](WebGLParameters& p) { p.doubleSided = true; }, {"DOUBLE_SIDED"}},
      {"back side", [](WebGLParameters& p) { p.flipSided = true; }, {"FLIP_SIDED"}},
      {"skinning", [](WebGLParameters& p) { p.skinning = true; }, {"USE_SKINNING"}},
      {"morph positions", morph(false, false), {"USE_MORPHTARGETS"}},
      {"morph positions and normals", morph(true, false), {"USE_MORPHNORMALS"}},
      {"morph positions, normals and colours", morph(true, true), {"USE_MORPHCOLORS"}},
      {"instancing", [](WebGLParameters& p) { p.instancing = true; }, {"USE_INSTANCING"}},
      {"instance colours", [](WebGLParameters& p) { p.instancing = p.instancingColor = true; },
       {"USE_INSTANCING_COLOR"}},
      {"fog", [](WebGLParameters& p) { p.fog = p.useFog = true; }, {"USE_FOG"}},
      {"exponential fog", [](WebGLParameters& p) { p.fog = p.useFog = p.fogExp2 = true; }, {"FOG_EXP2"}},
      {"size attenuation", [](WebGLParameters& p) { p.sizeAttenuation = true; }, {"USE_SIZEATTENUATION"}},
      {"logarithmic depth, fragment depth",
       [](WebGLParameters& p) { p.logarithmicDepthBuffer = p.rendererExtensionFragDepth = true; },
       {"USE_LOGDEPTHBUF"}},
      {"logarithmic depth, vertex depth",
       [](WebGLParameters& p) {
         // Sets the fragment-depth flag false outright, unlike the row above, which sets it true,
         // so the two rows compile the two paths of the logarithmic depth chunks.
         p.logarithmicDepthBuffer = true;
         p.rendererExtensionFragDepth = false;
       },
       {"USE_LOGDEPTHBUF"}},
      {"dithering", [](WebGLParameters& p) { p.dithering = true; }, {"DITHERING"}},
      {"premultiplied alpha", [](WebGLParameters& p) { p.premultipliedAlpha = true; }, {"PREMULTIPLIED_ALPHA"}},
      {"opaque", [](WebGLParameters& p) { p.opaque = true; }, {"OPAQUE"}},
      {"physically correct lights", [](WebGLParameters& p) { p.physicallyCorrectLights = true; },
       {"PHYSICALLY_CORRECT_LIGHTS"}},
      {"tone mapping", [](WebGLParameters& p) { p.toneMapping = 4; }, {"TONE_MAPPING"}},
      {"sRGB output", [](WebGLParameters& p) { p.outputEncoding = 3001; }, {"linearToOutputTexel"}},
      {"RGBA depth packing", [](WebGLParameters& p) { p.useDepthPacking = true; p.depthPacking = 3201; },
       {"DEPTH_PACKING"}},
      {"grey depth packing", [](WebGLParameters& p) { p.useDepthPacking = true; p.depthPacking = 3200; },
       {"DEPTH_PACKING"}},
      {"one light of each kind", lights(1), {"NUM_DIR_LIGHTS", "NUM_POINT_LIGHTS", "NUM_HEMI_LIGHTS"}},
      {"three lights of each kind", lights(3), {"NUM_DIR_LIGHTS", "NUM_POINT_LIGHTS", "NUM_HEMI_LIGHTS"}},
      {"basic shadows", lights(2, 1, 0), {"USE_SHADOWMAP"}},
      {"PCF shadows", lights(2, 2, 1), {"USE_SHADOWMAP"}},
      {"soft PCF shadows", lights(2, 1, 2), {"USE_SHADOWMAP"}},
      {"VSM shadows", lights(2, 1, 3), {"USE_SHADOWMAP"}},
      {"clipping planes",
       [](WebGLParameters& p) {
         // Three planes, one of them counted as an intersection plane.
         p.numClippingPlanes = 3;
         p.numClipIntersection = 1;
       },
       {"NUM_CLIPPING_PLANES"}},
  };
  return table;
}

// Everything that can be on together: tangent-space maps with tangents, a cube-UV map, PCF shadows, fog,
// morphs and skinning, clipping.
void everything(WebGLParameters& p) {
  // Features are applied in list order to the same record, so where two set the same field the
  // later one wins; for example, the morph entry sets morphTargetsCount 2, and "PCF shadows" sets
  // two lights of each kind with two shadowed.
  for (const char* name :
       {"map", "light map", "occlusion map", "emissive map", "bump map", "tangent-space normal map with tangents",
        "clear-coat map", "clear-coat roughness map", "clear-coat normal map", "displacement map", "specular map",
        "specular intensity map", "specular colour map", "roughness map", "metalness map", "alpha map", "alpha test",
        "sheen colour map", "sheen roughness map", "transmission map", "thickness map", "vertex colours with alpha",
        "gradient map", "double sided", "skinning", "morph positions, normals and colours", "instance colours",
        "fog", "dithering", "premultiplied alpha", "tone mapping", "sRGB output", "PCF shadows", "clipping planes",
        "logarithmic depth, fragment depth", "cube-UV map", "matcap", "size attenuation"}) {
    // Names are matched exactly. The inner loop does not stop at the first match, so a name that
    // appeared twice in the table would be applied twice.
    bool found = false;
    for (const Feature& feature : features()) {
      if (feature.name == name) {
        feature.change(p);
        found = true;
      }
    }
    // A misspelled name would otherwise be skipped without notice; this reports it and leaves the
    // rest applied.
    EXPECT_TRUE(found) << name;
  }
}

// `shader` is the stem of two library keys, "<shader>_vert" and "<shader>_frag"; `name` labels the
// cases and names the instantiated test; `defines` become empty-valued defines on the record.
struct Pair {
  const char* name;
  const char* shader;
  std::vector<const char*> defines;
};

// "standard" and "physical" share the meshphysical texts and differ only in their defines.
const Pair kPairs[] = {
    {"basic", "meshbasic", {}},      {"lambert", "meshlambert", {}},
    {"phong", "meshphong", {}},      {"standard", "meshphysical", {"STANDARD"}},
    {"physical", "meshphysical", {"STANDARD", "PHYSICAL"}},
    {"toon", "meshtoon", {}},        {"matcap", "meshmatcap", {}},
    {"points", "points", {}},        {"dashed", "linedashed", {}},
    {"depth", "depth", {}},          {"normal", "meshnormal", {}},
    {"sprite", "sprite", {}},        {"background", "background", {}},
    {"cube", "cube", {}},            {"equirect", "equirect", {}},
    {"distanceRGBA", "distanceRGBA", {}},
    {"shadow", "shadow", {}},
};

// Finds `word` as a whole identifier: a hit counts only when neither neighbour is a letter, digit
// or underscore. So "PHYSICAL" inside "PHYSICALLY_CORRECT_LIGHTS" is not found, but it is found in
// "#ifdef PHYSICAL".
bool containsWord(const std::string& text, const std::string& word) {
  // Each search restarts one character past the last hit, so a rejected hit inside a longer
  // identifier does not hide a later standalone one.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const bool before = at > 0 && identifier(text[at - 1]);
    const bool after = at + word.size() < text.size() && identifier(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// Each Pair instantiates the whole feature sweep once, on the program-manager fixture.
class ShaderCompileMatrixGLTest : public webgl_test::ProgramsGLTest, public ::testing::WithParamInterface<Pair> {
 protected:
  // A fresh record for every build, so one feature's change never carries into the next case.
  std::shared_ptr<WebGLParameters> record(const Pair& pair) {
    auto parameters = webgl_test::customParameters(*ShaderChunk::get(std::string(pair.shader) + "_vert"),
                                                   *ShaderChunk::get(std::string(pair.shader) + "_frag"));
    // Replaces the label that customParameters gives, so program logs name the pair.
    parameters->shaderName = pair.name;
    platform::ValueMap defines;
    for (const char* name : pair.defines) defines.set(name, "");
    // Replaces the record's define map as a whole with the pair's own.
    parameters->defines = defines;
    return parameters;
  }

  // Builds one program; a failure names the case and carries what the program printed.
  void build(const std::string& name, const std::shared_ptr<WebGLParameters>& parameters,
             std::vector<std::pair<std::string, std::string>>& files) {
    // The capture starts before the program is built, so any compile or link log lands in the
    // failure message.
    platform::Console::Capture capture;
    WebGLProgram program(*renderer, name, parameters, nullptr);
    EXPECT_TRUE(program.usable()) << name << "\n" << capture.text();
    // Each build adds two files, so halving the count numbers the cases 0, 1, 2 and keeps each
    // vertex and fragment pair under one stem.
    const std::string stem = "case" + std::to_string(files.size() / 2);
    files.emplace_back(stem + ".vert", program.vertexShader);
    files.emplace_back(stem + ".frag", program.fragmentShader);
    // Destroyed before errors are drained, so errors from freeing the program are counted against
    // this case too.
    program.destroy();
    EXPECT_EQ(drainErrors(), 0u) << name;
  }
};

TEST_P(ShaderCompileMatrixGLTest, EveryFeatureOfThePairCompilesAndLinks) {
  ASSERT_TRUE(webgl_test::haveGlslangValidator()) << "glslangValidator is missing";
  const Pair& pair = GetParam();
  const auto plain = record(pair);
  // Both stages after include expansion, since the feature words mostly sit in included chunks.
  // The pair's defines are not part of this text, so they never make a feature relevant.
  const std::string text =
      WebGLProgramExtra::resolveIncludes(plain->vertexShader) + WebGLProgramExtra::resolveIncludes(plain->fragmentShader);

  std::vector<std::pair<std::string, std::string>> files;
  build(std::string(pair.name) + ", plain", plain, files);
  for (const Feature& feature : features()) {
    bool relevant = false;
    // Any one of a feature's words is enough to build it.
    for (const std::string& word : feature.words) relevant = relevant || containsWord(text, word);
    if (!relevant) continue;
    auto parameters = record(pair);
    feature.change(*parameters);
    build(std::string(pair.name) + ", " + feature.name, parameters, files);
  }
  // The all-features build is made for every pair, whether or not its words occur.
  auto all = record(pair);
  everything(*all);
  build(std::string(pair.name) + ", everything", all, files);
  // One validator run over every source collected for this pair.
  EXPECT_EQ(webgl_test::validateGlsl(files), 0);
}

// Test names come from Pair::name, so every name must be a valid test-name suffix and unique
// across kPairs.
INSTANTIATE_TEST_SUITE_P(AllPairs, ShaderCompileMatrixGLTest, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) { return std::string(info.param.name); });

class EffectShaderFormGLTest : public webgl_test::ProgramsGLTest {};

// The form of the reflection and water effects' shaders: their own uniforms and varyings around the shared
// chunks for common helpers, logarithmic depth, fog, tone mapping and the output encoding.
TEST_F(EffectShaderFormGLTest, CompilesWithEveryOutputFeature) {
  ASSERT_TRUE(webgl_test::haveGlslangValidator()) << "glslangValidator is missing";
  // position, modelViewMatrix and projectionMatrix are not declared here; the program prefix
  // supplies them.
  const char* vertex = R"(
uniform mat4 textureMatrix;
varying vec4 vUv;
#include <common>
#include <logdepthbuf_pars_vertex>
#include <fog_pars_vertex>
void main() {
	vUv = textureMatrix * vec4( position, 1.0 );
	vec4 mvPosition = modelViewMatrix * vec4( position, 1.0 );
	gl_Position = projectionMatrix * mvPosition;
	#include <logdepthbuf_vertex>
	#include <fog_vertex>
}
)";
  // vUv holds projective coordinates from textureMatrix, so it is sampled with texture2DProj.
  const char* fragment = R"(
uniform vec3 color;
uniform sampler2D tDiffuse;
varying vec4 vUv;
#include <common>
#include <logdepthbuf_pars_fragment>
#include <fog_pars_fragment>
void main() {
	#include <logdepthbuf_fragment>
	vec4 base = texture2DProj( tDiffuse, vUv );
	gl_FragColor = vec4( mix( base.rgb, color, 0.5 ), 1.0 );
	#include <tonemapping_fragment>
	#include <colorspace_fragment>
	#include <fog_fragment>
}
)";
  // The "logarithmic depth, fragment depth" case leaves rendererExtensionFragDepth as the record
  // has it, while the next case sets it false.
  const std::vector<std::pair<std::string, Change>> cases = {
      {"plain", [](WebGLParameters&) {}},
      {"fog", [](WebGLParameters& p) { p.fog = p.useFog = true; }},
      {"exponential fog", [](WebGLParameters& p) { p.fog = p.useFog = p.fogExp2 = true; }},
      {"logarithmic depth, fragment depth", [](WebGLParameters& p) { p.logarithmicDepthBuffer = true; }},
      {"logarithmic depth, vertex depth",
       [](WebGLParameters& p) {
         p.logarithmicDepthBuffer = true;
         p.rendererExtensionFragDepth = false;
       }},
      {"Linear", [](WebGLParameters& p) { p.toneMapping = 1; }},
      {"Reinhard", [](WebGLParameters& p) { p.toneMapping = 2; }},
      {"OptimizedCineon", [](WebGLParameters& p) { p.toneMapping = 3; }},
      {"ACESFilmic", [](WebGLParameters& p) { p.toneMapping = 4; }},
      {"Custom", [](WebGLParameters& p) { p.toneMapping = 5; }},
      {"sRGB output", [](WebGLParameters& p) { p.outputEncoding = 3001; }},
  };
  std::vector<std::pair<std::string, std::string>> files;
  // Each case builds its own record from the same two texts, changed by one entry only.
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    platform::Console::Capture capture;
    auto parameters = webgl_test::customParameters(vertex, fragment);
    change(*parameters);
    WebGLProgram program(*renderer, "effect " + name, parameters, nullptr);
    EXPECT_TRUE(program.usable()) << capture.text();
    // Stems are numbered like build()'s, two files per case.
    const std::string stem = "effect" + std::to_string(files.size() / 2);
    files.emplace_back(stem + ".vert", program.vertexShader);
    files.emplace_back(stem + ".frag", program.fragmentShader);
    program.destroy();
  }
  // Validation and the GL error drain run once, after all cases are built.
  EXPECT_EQ(webgl_test::validateGlsl(files), 0);
  EXPECT_EQ(drainErrors(), 0u);
}

// No library shader includes the colour-space functions (they clash with the prefix's encodings), so they are
// compiled here on their own, in a fragment shader that calls each of them.
TEST_F(EffectShaderFormGLTest, TheColourSpaceFunctionsCompileOnTheirOwn) {
  ASSERT_TRUE(webgl_test::haveGlslangValidator()) << "glslangValidator is missing";
  // Assembled by hand with its own version line and output, because this chunk is compiled without
  // the program prefix. The body chains every function, the Display P3 round trip and then EOTF,
  // OETF, LinearToLinear and LinearTosRGB, so each one is compiled as called.
  const std::string source = "#version 410\nlayout( location = 0 ) out vec4 fragColor;\n" +
                             *ShaderChunk::get("colorspace_pars_fragment") + R"(
void main() {
	vec4 value = vec4( 0.25, 0.5, 0.75, 1.0 );
	value = LinearSRGBToLinearDisplayP3( LinearDisplayP3ToLinearSRGB( value ) );
	fragColor = LinearTosRGB( LinearToLinear( sRGBTransferOETF( sRGBTransferEOTF( value ) ) ) );
}
)";
  // Compiled straight on the context through GL; nothing is linked, so only the compile status is
  // checked.
  const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  // Zero-filled, so the message printed on failure is empty when the driver writes no log.
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  EXPECT_EQ(status, GL_TRUE) << log;
  glDeleteShader(shader);
  // The same source also goes through the validator on its own.
  EXPECT_EQ(webgl_test::validateGlsl({{"colorspace.frag", source}}), 0);
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox::engine
