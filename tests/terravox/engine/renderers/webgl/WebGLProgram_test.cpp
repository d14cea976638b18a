/*
 * Tests WebGLProgram against a RecordingGl that answers queries from preset fields and logs every
 * call, so the generated shader text and the GL call sequence can be checked without a driver.
 * Each test builds a program from customParameters. It then inspects vertexShader and
 * fragmentShader as text, or the recorded calls, the console output, or the attribute and uniform
 * maps the program exposes. Setting compileStatus or linkStatus on the recorder before
 * construction drives the failure paths.
 */
#include "terravox/engine/renderers/webgl/WebGLProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "ProgramTestSupport.h"
#include "support/RecordingGl.h"
#include "terravox/engine/renderers/webgl/WebGLProgramExtra.h"

namespace terravox::engine {
namespace {

using webgl_test::customParameters;
using webgl_test::TestProgramRenderer;

// getline splits on newlines: a trailing newline adds no empty entry, but blank lines inside the
// text do.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character after each match, so overlapping matches are counted too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class WebGLProgramTest : public ::testing::Test {
 protected:
  // Declared before renderer, which is built from it, so it is constructed first.
  terravox_test::RecordingGl gl;
  TestProgramRenderer renderer{gl};
};

TEST_F(WebGLProgramTest, PlainPrefixStartsWithVersionLanguageLinesPrecisionAndNameWithoutInnerBlankLines) {
  WebGLProgram program(renderer, "key", customParameters("void main() {}", "void main() {}"), nullptr);
  ASSERT_TRUE(program.usable());
  const std::vector<std::string> vertex = linesOf(program.vertexShader);
  const std::vector<std::string> expectedStart = {"#version 410",
                                                  "precision mediump sampler2DArray;",
                                                  "#define attribute in",
                                                  "#define varying out",
                                                  "#define texture2D texture",
                                                  "precision highp float;",
                                                  "precision highp int;",
                                                  "#define HIGH_PRECISION",
                                                  "#define SHADER_NAME ShaderMaterial - test"};
  ASSERT_GE(vertex.size(), expectedStart.size());
  // The first nine lines are the GLSL version, macros mapping older keywords onto 4.10, the
  // precisions, then the shader name.
  EXPECT_EQ(std::vector<std::string>(vertex.begin(), vertex.begin() + 9), expectedStart);
  // The prefix ends with one empty line before the body, and has none inside.
  const auto body = std::find(vertex.begin(), vertex.end(), "void main() {}");
  ASSERT_NE(body, vertex.end());
  // Exactly one blank line appears before the body, and it sits just above it.
  EXPECT_EQ(std::count(vertex.begin(), body, ""), 1);
  EXPECT_EQ(*(body - 1), "");

  const std::vector<std::string> fragment = linesOf(program.fragmentShader);
  EXPECT_EQ(fragment[0], "#version 410");
  EXPECT_EQ(fragment[1], "#define varying in");
  // The fragment stage declares its own output at location 0 and redirects gl_FragColor to it.
  EXPECT_EQ(fragment[2], "layout(location = 0) out highp vec4 pc_fragColor;");
  EXPECT_EQ(fragment[3], "#define gl_FragColor pc_fragColor");
  // With default parameters the output transform is LinearToLinear, though LinearTosRGB is still
  // defined and no tone-mapping code is added.
  EXPECT_NE(program.fragmentShader.find("vec4 linearToOutputTexel( vec4 value ) { return LinearToLinear( value ); }"),
            std::string::npos);
  EXPECT_NE(program.fragmentShader.find("vec4 LinearTosRGB("), std::string::npos);
  EXPECT_EQ(program.fragmentShader.find("TONE_MAPPING"), std::string::npos);
}

TEST_F(WebGLProgramTest, DefinesAreWrittenOnceWithTheirValueAndFalseOnesLeftOut) {
  auto parameters = customParameters("void main() {}", "void main() {}");
  // False defines are dropped; the rest are written with their value, so true stays the word true
  // and 2.0 stays 2.0.
  parameters->defines = platform::ValueMap{{"FOO", false}, {"BAR", true}, {"SCALE", 2.0}, {"COUNT", 3}};
  // Height 1024 adds the CUBEUV defines checked below: texel width 1/768, texel height 1/1024, max
  // mip 8.
  parameters->cubeUVHeight = 1024;
  parameters->morphTargets = true;
  parameters->morphTargetsCount = 4;
  parameters->morphTextureStride = 2;
  WebGLProgram program(renderer, "key", parameters, nullptr);
  for (const std::string* source : {&program.vertexShader, &program.fragmentShader}) {
    EXPECT_EQ(source->find("FOO"), std::string::npos);
    EXPECT_EQ(occurrences(*source, "#define BAR true\n"), 1u);
    EXPECT_EQ(occurrences(*source, "#define SCALE 2.0\n"), 1u);
    EXPECT_EQ(occurrences(*source, "#define COUNT 3\n"), 1u);
  }
  EXPECT_NE(program.fragmentShader.find("#define CUBEUV_TEXEL_WIDTH 0.0013020833333333333\n"), std::string::npos);
  EXPECT_NE(program.fragmentShader.find("#define CUBEUV_TEXEL_HEIGHT 0.0009765625\n"), std::string::npos);
  EXPECT_NE(program.fragmentShader.find("#define CUBEUV_MAX_MIP 8.0\n"), std::string::npos);
  // Mesa rejects a macro redefined with another text, so the doubled morph lines must match.
  EXPECT_EQ(occurrences(program.vertexShader, "#define MORPHTARGETS_COUNT 4\n"), 2u);
  EXPECT_EQ(occurrences(program.vertexShader, "#define MORPHTARGETS_TEXTURE\n"), 2u);
  // The stride line appears only once.
  EXPECT_EQ(occurrences(program.vertexShader, "#define MORPHTARGETS_TEXTURE_STRIDE 2\n"), 1u);
}

TEST_F(WebGLProgramTest, CubeUVSizeFollowsTheImageHeight) {
  struct Case {
    double height;
    double maxMip;
    double texelWidth;
    double texelHeight;
  };
  // In these cases maxMip is log2(height) − 2 and texelHeight is 1/height. texelWidth is 1/(3 ×
  // 2^maxMip) for 1024 and 512, giving 768 and 384. For 256 it is 1/336 rather than 1/192, since
  // 336 = 3 × 112.
  const Case cases[] = {{1024, 8, 1.0 / 768, 1.0 / 1024}, {256, 6, 1.0 / 336, 1.0 / 256}, {512, 7, 1.0 / 384, 1.0 / 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    WebGLParameters parameters;
    parameters.cubeUVHeight = c.height;
    const auto size = WebGLProgramExtra::generateCubeUVSize(parameters);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->maxMip, c.maxMip);
    EXPECT_EQ(size->texelWidth, c.texelWidth);
    EXPECT_EQ(size->texelHeight, c.texelHeight);
  }
  // Without a cubeUVHeight, no size is produced.
  EXPECT_FALSE(WebGLProgramExtra::generateCubeUVSize(WebGLParameters{}));
}

TEST_F(WebGLProgramTest, CountsAreWrittenIntoTheBodies) {
  // The count macros in these bodies are replaced by the numbers set below.
  auto parameters = customParameters(
      "int a = NUM_DIR_LIGHTS; int b = NUM_DIR_LIGHT_SHADOWS; int c = NUM_POINT_LIGHT_SHADOWS;\nvoid main() {}",
      "int p = NUM_CLIPPING_PLANES; int u = UNION_CLIPPING_PLANES; int s = NUM_SPOT_LIGHTS;\nvoid main() {}");
  parameters->numDirLights = 2;
  parameters->numDirLightShadows = 1;
  parameters->numPointLightShadows = 3;
  parameters->numClippingPlanes = 4;
  parameters->numSpotLights = 5;
  WebGLProgram program(renderer, "key", parameters, nullptr);
  EXPECT_NE(program.vertexShader.find("int a = 2; int b = 1; int c = 3;"), std::string::npos);
  // UNION_CLIPPING_PLANES becomes 4 here, the same as the clipping plane count.
  EXPECT_NE(program.fragmentShader.find("int p = 4; int u = 4; int s = 5;"), std::string::npos);
}

TEST_F(WebGLProgramTest, AttributeZeroIsBoundOnlyForIndex0NameOrMorphTargets) {
  struct Case {
    const char* name;
    std::optional<std::string> index0;
    bool morphTargets;
    std::vector<std::string> expected;
  };
  // An index0 name is bound to location 0 and wins over morph targets; morph targets alone bind
  // position; with neither, nothing is bound. Handle 1 is the program the recorder gives each
  // fresh renderer.
  const Case cases[] = {
      {"neither", std::nullopt, false, {}},
      {"index0 name", "skinIndex", false, {"bindAttribLocation(1, 0, skinIndex)"}},
      {"index0 name wins over morph targets", "uv", true, {"bindAttribLocation(1, 0, uv)"}},
      {"morph targets", std::nullopt, true, {"bindAttribLocation(1, 0, position)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh recorder, so it sees only its own bindAttribLocation calls.
    terravox_test::RecordingGl localGl;
    TestProgramRenderer localRenderer(localGl);
    auto parameters = customParameters("void main() {}", "void main() {}");
    parameters->index0AttributeName = c.index0;
    parameters->morphTargets = c.morphTargets;
    WebGLProgram program(localRenderer, "key", parameters, nullptr);
    EXPECT_EQ(localGl.callTexts("bindAttribLocation"), c.expected);
  }
}

TEST_F(WebGLProgramTest, FailuresPrintOnceDeleteWhatWasMadeAndLeaveTheProgramUnusable) {
  struct Case {
    const char* name;
    std::string vertexBody;
    int compileStatus;
    int linkStatus;
    const char* messageStart;
    size_t shadersMade;
  };
  // An unknown include fails before any shader is created, a compile failure stops after the
  // vertex shader, and a link failure comes after both. Every shader made is deleted, and program
  // 1 is deleted in each case.
  const Case cases[] = {
      {"unknown include", "#include <no_such_chunk>\nvoid main() {}", 1, 1,
       "ENGINE.WebGLProgram: Can not resolve #include <no_such_chunk>", 0},
      {"compile failure", "void main() {}", 0, 1, " WebGLShader comile error.... _status: 0 ", 1},
      {"link failure", "void main() {}", 1, 0, "ENGINE.WebGLProgram: shader error: ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terravox_test::RecordingGl localGl;
    localGl.compileStatus = c.compileStatus;
    localGl.linkStatus = c.linkStatus;
    localGl.shaderInfoLog = "0:1(1): error: broken";
    TestProgramRenderer localRenderer(localGl);
    platform::Console::Capture capture;
    // optional moves construction inside ASSERT_NO_THROW, so a throw is reported as a failure
    // instead of ending the test.
    std::optional<WebGLProgram> program;
    ASSERT_NO_THROW(program.emplace(localRenderer, "key", customParameters(c.vertexBody, "void main() {}"), nullptr));
    EXPECT_FALSE(program->usable());
    EXPECT_FALSE(program->program);
    // A failed program exposes no uniforms (nullptr) and an empty attribute map.
    EXPECT_EQ(program->getUniforms(), nullptr);
    EXPECT_TRUE(program->getAttributes().empty());
    ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
    EXPECT_EQ(capture.lines()[0].rfind(c.messageStart, 0), 0u) << capture.lines()[0];
    EXPECT_EQ(localGl.count("createShader"), c.shadersMade);
    EXPECT_EQ(localGl.count("deleteShader"), c.shadersMade);
    EXPECT_EQ(localGl.callTexts("deleteProgram"), std::vector<std::string>{"deleteProgram(1)"});
  }
}

TEST_F(WebGLProgramTest, ACompileFailureMessageCarriesStatusLogAndSource) {
  gl.compileStatus = 0;
  gl.shaderInfoLog = "LOG";
  platform::Console::Capture capture;
  WebGLProgram program(renderer, "key", customParameters("void main() { broken }", "void main() {}"), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  const std::string line = capture.lines()[0];
  // The message is the prefix, status 0, the log, then the whole vertex source starting at
  // #version 410.
  EXPECT_EQ(line.rfind(" WebGLShader comile error.... _status: 0 LOG #version 410\n", 0), 0u) << line;
  EXPECT_NE(line.find("void main() { broken }"), std::string::npos);
}

TEST_F(WebGLProgramTest, ALinkedProgramReportsAttributesWithTheirLocationSizes) {
  // Each entry is one element with a type code, and locationSize follows from the type: 4 for
  // instanceMatrix, 3 for normalMatrix, 1 for position.
  gl.activeAttributes = {{"position", 1, 35665}, {"instanceMatrix", 1, 35676}, {"normalMatrix", 1, 35675}};
  // Locations come from the recorder, not from the order of entries, so normalMatrix sits at 5.
  gl.attribLocations = {{"position", 0}, {"instanceMatrix", 1}, {"normalMatrix", 5}};
  WebGLProgram program(renderer, "key", customParameters("void main() {}", "void main() {}"), nullptr);
  const auto& attributes = program.getAttributes();
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes.find("instanceMatrix")->locationSize, 4);
  EXPECT_EQ(attributes.find("instanceMatrix")->location, 1);
  EXPECT_EQ(attributes.find("normalMatrix")->locationSize, 3);
  EXPECT_EQ(attributes.find("position")->locationSize, 1);
  // getAttributes returns the same map on each call, and getUniforms the same pointer, rather than
  // building new ones.
  EXPECT_EQ(&program.getAttributes(), &attributes);
  EXPECT_EQ(program.getUniforms(), program.getUniforms());
}

}  // namespace
}  // namespace terravox::engine
