/*
 * Checks how WebGLUniforms parses a program's active uniform names into a tree, and how setting
 * values turns into recorded uniform calls. The fixture's build loads the recording gl with the
 * active uniforms, their count and locations from 10 upward. It then constructs the tree and
 * clears the calls made while building, so each test sees only what its own setValue, setOptional
 * or upload emitted. Tests check node kinds with dynamic_cast, the skipping of unchanged values,
 * sampler units taken from the shared texture manager, and how lists shorter than an array are
 * sent.
 */
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/WebGLManagers.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/shaders/UniformRecord.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/webgl/PureArrayUniform.h"
#include "terravox/engine/renderers/webgl/SingleUniform.h"
#include "terravox/engine/renderers/webgl/StructuredUniform.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

// Type codes carried by the fake active-uniform records. The tests show which uniform call each
// one leads to.
constexpr int kFloat = 5126;
constexpr int kVec3 = 35665;
constexpr int kVec4 = 35666;
constexpr int kInt = 5124;
constexpr int kBool = 35670;
constexpr int kSampler2D = 35678;

// A uniform tree over the recording gl object, built from the given active uniforms; locations count from 10.
class WebGLUniformsTest : public ::testing::Test {
 protected:
  std::unique_ptr<WebGLUniforms> build(std::vector<terravox_gl::ActiveInfo> uniforms) {
    gl.activeUniforms = uniforms;
    // The count is stored in the parameter table next to the list, so the two always agree.
    gl.parameters[35718] = static_cast<int64_t>(uniforms.size());
    int location = 10;
    // Locations follow list order, so the nth uniform gets 10 + n. The tests compute their
    // expected locations from that.
    for (const auto& info : uniforms) gl.uniformLocations[info.name] = location++;
    auto tree = std::make_unique<WebGLUniforms>(gl, 1);
    // Calls made during construction are cleared so that they do not appear in any test's
    // expectations.
    gl.clearCalls();
    return tree;
  }

  terravox_test::WebGLManagers managers;
  // gl refers into managers, so managers must be declared first for the reference to bind to a
  // constructed object.
  terravox_test::RecordingGl& gl = managers.gl;
};

TEST_F(WebGLUniformsTest, NamesBuildTheTreeOfStructuresArraysAndLeaves) {
  auto tree = build({{"diffuse", 1, kVec3},
                     {"directionalLights[0].color", 1, kVec3},
                     {"directionalLights[1].color", 1, kVec3},
                     {"spotLights[0].coneCos", 1, kFloat},
                     {"spotLights[0].penumbraCos", 1, kFloat},
                     {"clippingPlanes[0]", 4, kVec4},
                     {"pointShadowMap[0]", 2, kSampler2D}});
  // Five top-level entries. An indexed name with a count above 1 and no member becomes a pure
  // array, and an index followed by a member becomes a nested structure.
  ASSERT_EQ(tree->seq.size(), 5u);
  EXPECT_NE(dynamic_cast<SingleUniform*>(tree->map.at(std::string("diffuse")).get()), nullptr);
  EXPECT_NE(dynamic_cast<PureArrayUniform*>(tree->map.at(std::string("clippingPlanes")).get()), nullptr);
  EXPECT_NE(dynamic_cast<PureArrayUniform*>(tree->map.at(std::string("pointShadowMap")).get()), nullptr);

  auto* lights = dynamic_cast<StructuredUniform*>(tree->map.at(std::string("directionalLights")).get());
  ASSERT_NE(lights, nullptr);
  ASSERT_EQ(lights->seq.size(), 2u);
  auto* second = dynamic_cast<StructuredUniform*>(lights->map.at(1).get());
  ASSERT_NE(second, nullptr);
  auto* color = dynamic_cast<SingleUniform*>(second->map.at(std::string("color")).get());
  ASSERT_NE(color, nullptr);
  // directionalLights[1].color is the third active uniform, so its location is 10 + 2 = 12.
  EXPECT_EQ(color->location, 12);

  auto* spot = dynamic_cast<StructuredUniform*>(tree->map.at(std::string("spotLights")).get());
  ASSERT_NE(spot, nullptr);
  ASSERT_EQ(spot->seq.size(), 1u);
  // Two members under one index build a single element holding two leaves.
  EXPECT_EQ(dynamic_cast<StructuredUniform*>(spot->seq[0].get())->seq.size(), 2u);
}

TEST_F(WebGLUniformsTest, AStructureListSetsEachElementFromItsRecord) {
  auto tree = build({{"directionalLights[0].color", 1, kVec3}, {"directionalLights[1].color", 1, kVec3}});
  auto list = std::make_shared<UniformList>();
  list->push_back(std::make_shared<UniformRecord>(UniformRecord{{"color", Color(1, 0, 0)}}));
  list->push_back(std::make_shared<UniformRecord>(UniformRecord{{"color", Color(0, 1, 0)}}));
  // Each record goes to the element with the same index and uses that element's color location, 10
  // or 11.
  tree->setValue("directionalLights", UniformValue(list));
  EXPECT_EQ(gl.callTexts("uniform3f"),
            (std::vector<std::string>{"uniform3f(10, 1.0, 0.0, 0.0)", "uniform3f(11, 0.0, 1.0, 0.0)"}));
  // A list with one element sets only that one.
  gl.clearCalls();
  list->pop_back();
  (*list)[0].record()->set("color", Color(0, 0, 1));
  tree->setValue("directionalLights", UniformValue(list));
  EXPECT_EQ(gl.callTexts("uniform3f"), std::vector<std::string>{"uniform3f(10, 0.0, 0.0, 1.0)"});
}

TEST_F(WebGLUniformsTest, UnchangedValuesIssueNoCall) {
  auto tree = build({{"v3", 1, kVec3}, {"v4", 1, kVec4}, {"flag", 1, kBool}, {"count", 1, kInt}});
  struct Step {
    const char* name;
    const char* uniform;
    UniformValue value;
    std::vector<std::string> expected;
  };
  // The steps run in order on one tree, each relying on the cached value left by the one before. A
  // Color sent to a vec4 gets w 1, so an equal Vector4 afterwards sends nothing. Int 1 after true
  // is sent again even though the call text is the same.
  const std::vector<Step> steps = {
      {"vector3", "v3", Vector3(1, 2, 3), {"uniform3f(10, 1.0, 2.0, 3.0)"}},
      {"same vector3", "v3", Vector3(1, 2, 3), {}},
      {"z changed", "v3", Vector3(1, 2, 4), {"uniform3f(10, 1.0, 2.0, 4.0)"}},
      {"colour to vec4 has w 1", "v4", Color(0.5, 0.25, 1), {"uniform4f(11, 0.5, 0.25, 1.0, 1.0)"}},
      {"the same as a Vector4", "v4", Vector4(0.5, 0.25, 1, 1), {}},
      {"true is 1", "flag", true, {"uniform1i(12, 1)"}},
      {"true again", "flag", true, {}},
      {"1 is another raw value than true", "flag", 1, {"uniform1i(12, 1)"}},
      {"false is 0", "count", false, {"uniform1i(13, 0)"}},
      {"a number", "count", 7, {"uniform1i(13, 7)"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    gl.clearCalls();
    tree->setValue(step.uniform, step.value);
    std::vector<std::string> calls;
    for (const std::string& call : gl.callTexts()) {
      // Only calls whose text starts with "uniform" are kept.
      if (call.rfind("uniform", 0) == 0) calls.push_back(call);
    }
    EXPECT_EQ(calls, step.expected);
  }
}

TEST_F(WebGLUniformsTest, SamplersTakeAUnitAndBindEvenWhenNullOrNotFlaggedForUpdate) {
  auto tree = build({{"map", 1, kSampler2D}, {"opacity", 1, kFloat}, {"shadows[0]", 3, kSampler2D}});
  UniformsMap values{{"map", UniformEntry(UniformValue(nullptr))},
                     {"opacity", UniformEntry(UniformValue(0.5))},
                     {"shadows", UniformEntry(UniformValue(UniformList{std::make_shared<Texture>(), nullptr,
                                                                       std::make_shared<Texture>()}))}};
  // seqWithValue keeps the uniforms that have an entry in values; all three do here.
  const auto seq = WebGLUniforms::seqWithValue(tree->seq, values);
  ASSERT_EQ(seq.size(), 3u);

  managers.textures.resetTextureUnits();
  // map is null yet still gets unit 0. The shadows array takes units 1 to 3 in one uniform1iv,
  // null element included. That makes four bindTexture calls in all.
  WebGLUniforms::upload(gl, seq, values, &managers.textures);
  EXPECT_EQ(gl.callTexts("uniform1i"), std::vector<std::string>{"uniform1i(10, 0)"});
  EXPECT_EQ(gl.callTexts("uniform1f"), std::vector<std::string>{"uniform1f(11, 0.5)"});
  EXPECT_EQ(gl.callTexts("uniform1iv"), std::vector<std::string>{"uniform1iv(12, [1, 2, 3])"});
  EXPECT_EQ(gl.count("bindTexture"), 4u);

  // Nothing flagged for update: the plain value is skipped, the samplers are bound again.
  for (const auto& [name, entry] : values) entry->needsUpdate = false;
  values.at("opacity").setValue(UniformValue(0.75));
  gl.clearCalls();
  managers.textures.resetTextureUnits();
  WebGLUniforms::upload(gl, seq, values, &managers.textures);
  EXPECT_EQ(gl.count("uniform1f"), 0u);
  EXPECT_EQ(gl.callTexts("uniform1iv"), std::vector<std::string>{"uniform1iv(12, [1, 2, 3])"});
  EXPECT_EQ(gl.count("bindTexture"), 4u);
}

TEST_F(WebGLUniformsTest, ArraysReadNoMoreThanTheListHolds) {
  auto tree = build({{"planes[0]", 4, kVec4}, {"weights[0]", 4, kFloat}});
  // Two Vector4 fill 8 of the 16 floats, and only those 8 are sent.
  tree->setValue("planes", UniformValue(UniformList{Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)}));
  EXPECT_EQ(gl.callTexts("uniform4fv"),
            std::vector<std::string>{"uniform4fv(10, [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0])"});
  // Four plain numbers flatten into one vec4.
  tree->setValue("planes", UniformValue(UniformList{1.0, 2.0, 3.0, 4.0}));
  EXPECT_EQ(gl.callTexts("uniform4fv").back(), "uniform4fv(10, [1.0, 2.0, 3.0, 4.0])");
  const double influences[] = {0.25, 0.5};
  // Two weights for a four-element array send just two floats.
  tree->setFloatList("weights", influences);
  EXPECT_EQ(gl.callTexts("uniform1fv"), std::vector<std::string>{"uniform1fv(11, [0.25, 0.5])"});
}

TEST_F(WebGLUniformsTest, OptionalValuesComeFromSkinnedMeshesOnly) {
  auto tree = build({{"bindMatrix", 1, 35676}, {"bindMatrixInverse", 1, 35676}});
  SkinnedMesh skinned;
  Mesh plain;
  // A plain Mesh with a bindMatrix is ignored. A name the tree lacks sends nothing, even for a
  // skinned mesh.
  plain.bindMatrix = Matrix4();
  tree->setOptional(plain, "bindMatrix");
  tree->setOptional(skinned, "modelMatrix");
  EXPECT_TRUE(gl.calls().empty());
  skinned.bindMatrix = Matrix4();
  // Setting element 12 to 5 makes the matrix recognizable in the call text. The third call repeats
  // an unchanged value, so there are two calls, and the first carries 5.0.
  skinned.bindMatrix->elements[12] = 5;
  tree->setOptional(skinned, "bindMatrix");
  tree->setOptional(skinned, "bindMatrixInverse");
  tree->setOptional(skinned, "bindMatrix");
  const std::vector<std::string> calls = gl.callTexts("uniformMatrix4fv");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("5.0"), std::string::npos) << calls[0];
}

TEST_F(WebGLUniformsTest, NamesTheProgramLacksAndUnknownTypesAreHandled) {
  auto tree = build({{"diffuse", 1, kVec3}});
  // Names without a location are skipped silently. An unknown type code fails at build time with
  // invalid_argument.
  tree->setValue("missing", UniformValue(1.0));
  tree->setFloat("morphTargetBaseInfluence", 1.0);
  EXPECT_TRUE(gl.calls().empty());
  EXPECT_THROW(build({{"odd", 1, 12345}}), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
