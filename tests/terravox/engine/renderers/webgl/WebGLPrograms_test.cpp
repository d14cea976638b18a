/*
 * Tests WebGLPrograms, which turns a material, light counts and a mesh into WebGLParameters. From
 * these it derives a cache key string and hands out one shared WebGLProgram per key. The fixture
 * wires a recording GL, capabilities, cube map helpers, clipping and binding states into one
 * WebGLPrograms, plus a mesh whose geometry the tests fill in. parametersOf and keyOf run a
 * material through getParameters and getProgramCacheKey. Later tests drive acquireProgram and
 * releaseProgram, whose use count decides when the GL program and its vertex arrays are deleted.
 */
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/WebGLManagers.h"
#include "platform/Console.h"
#include "ProgramTestSupport.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/webgl/WebGLAttributes.h"
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using terravox_gl::Float32Array;

// The scene-graph side of the renderer; the resolvers only hold it.
class NullRenderer : public Renderer {
 public:
  std::shared_ptr<RenderTarget> getRenderTarget() const override { return nullptr; }
  void setRenderTarget(std::shared_ptr<RenderTarget>, int, int) override {}
  void render(const std::shared_ptr<Object3D>&, const std::shared_ptr<Camera>&) override {}
};

// Builds a zero-filled float attribute of count items of itemSize components; only its shape
// matters here.
std::shared_ptr<Float32BufferAttribute> attribute(size_t count, int itemSize) {
  return std::make_shared<Float32BufferAttribute>(Float32Array::from(std::vector<double>(count * itemSize, 0.0)),
                                                  itemSize);
}

class WebGLProgramsTest : public ::testing::Test {
 protected:
  terravox_test::WebGLManagers managers;
  // The same recorder as the managers, so calls from programs and binding states land in one log.
  terravox_test::RecordingGl& gl = managers.gl;
  webgl_test::TestProgramRenderer renderer{gl};
  NullRenderer sceneRenderer;
  WebGLCubeMaps cubemaps{sceneRenderer};
  WebGLCubeUVMaps cubeuvmaps{sceneRenderer};
  WebGLClipping clipping{managers.properties};
  WebGLAttributes attributes{gl, managers.capabilities};
  WebGLBindingStates bindingStates{gl, managers.extensions, attributes, managers.capabilities};
  // Gets the binding states by pointer, so releasing a program can also drop that program's vertex
  // arrays.
  WebGLPrograms programs{renderer, cubemaps, cubeuvmaps, managers.capabilities, &bindingStates, clipping};
  std::shared_ptr<BufferGeometry> geometry = std::make_shared<BufferGeometry>();
  Mesh mesh{geometry};

  std::shared_ptr<WebGLParameters> parametersOf(Material& material, WebGLPrograms::LightCounts lights = {},
                                                size_t shadows = 0) {
    // Always passes nullptr as the fourth argument and the fixture's mesh as the object.
    return programs.getParameters(material, lights, shadows, nullptr, mesh);
  }
  std::string keyOf(Material& material) { return programs.getProgramCacheKey(*parametersOf(material)); }
};

TEST_F(WebGLProgramsTest, TheWorkedExampleKeyIsReproducedByteForByte) {
  WebGLParameters parameters;
  parameters.shaderID = "basic";
  parameters.precision = "highp";
  parameters.combine = 0;
  parameters.depthPacking = 0;
  parameters.shadowMapType = 1;
  parameters.isWebGL2 = true;
  parameters.supportsVertexTextures = true;
  parameters.tangentSpaceNormalMap = true;
  parameters.opaque = true;
  // The key joins parameter values in a fixed order without separators, so its exact text is
  // compared.
  EXPECT_EQ(programs.getProgramCacheKey(parameters),
            "basichighp3000null0falsefalsefalse00000000010000819583886083000");
  // A basic material without fog reaches the same record.
  MeshBasicMaterial material;
  // With fog off, the material's parameters reduce to the ones set by hand above.
  material.fog = false;
  EXPECT_EQ(keyOf(material), "basichighp3000null0falsefalsefalse00000000010000819583886083000");
}

TEST_F(WebGLProgramsTest, KeysFollowDefinesHooksAndLightCounts) {
  MeshBasicMaterial plain;
  const std::string plainKey = keyOf(plain);

  MeshBasicMaterial withFalseDefine;
  // Unlike the shader source, the key keeps a false define, written as name then value right after
  // the shader id.
  withFalseDefine.defines = platform::ValueMap{{"FOO", false}};
  EXPECT_NE(keyOf(withFalseDefine).find("basicFOOfalsehighp"), std::string::npos);

  MeshBasicMaterial hookA;
  hookA.onBeforeCompile = Material::CompileHook{"patchA", nullptr};
  MeshBasicMaterial hookB;
  hookB.onBeforeCompile = Material::CompileHook{"patchB", nullptr};
  // A compile hook's name is appended to the end of the key, so different hooks lead to different
  // programs.
  EXPECT_EQ(keyOf(hookA), plainKey + "patchA");
  EXPECT_NE(keyOf(hookA), keyOf(hookB));

  MeshStandardMaterial standard;
  WebGLPrograms::LightCounts lights;
  lights.point = 4;
  lights.directional = 2;
  lights.directionalShadowMap = 2;
  const std::string litKey = programs.getProgramCacheKey(*parametersOf(standard, lights, 2));
  // Light and shadow counts are written into the key as digits, so changing them gives another
  // program.
  EXPECT_NE(litKey.find("false0240002001"), std::string::npos) << litKey;
}

TEST_F(WebGLProgramsTest, ParametersFollowMaterialGeometryAndRenderer) {
  MeshStandardMaterial standard;
  MeshPhysicalMaterial physical;
  LineBasicMaterial line;
  // Standard and physical materials share the physical shader; line materials use basic.
  EXPECT_EQ(parametersOf(standard)->shaderID, "physical");
  EXPECT_EQ(parametersOf(physical)->shaderID, "physical");
  EXPECT_EQ(parametersOf(line)->shaderID, "basic");

  MeshBasicMaterial material;
  material.toneMapped = false;
  renderer.toneMapping = 4;
  renderer.encoding = 3001;
  renderer.renderTargetCurrent = true;
  renderer.shadowsEnabled = true;
  auto p = parametersOf(material);
  // toneMapped false gives toneMapping 0 whatever the renderer sets.
  EXPECT_EQ(p->toneMapping, 0);
  // With a render target current, the parameters carry 3000 rather than the renderer's encoding
  // 3001.
  EXPECT_EQ(p->outputEncoding, 3000);
  EXPECT_FALSE(p->shadowMapEnabled);
  EXPECT_FALSE(p->useDepthPacking);
  EXPECT_EQ(p->depthPacking, 0);

  material.aoMap = std::make_shared<Texture>();
  material.transparent = true;
  material.vertexColors = true;
  geometry->setAttribute("color", attribute(3, 3));
  geometry->morphAttributes.set("position", {attribute(3, 3), attribute(3, 3)});
  geometry->morphAttributes.set("color", {attribute(3, 3)});
  p = parametersOf(material);
  EXPECT_TRUE(p->aoMap);
  EXPECT_FALSE(p->vertexUvs);
  // transparent makes the material non-opaque.
  EXPECT_FALSE(p->opaque);
  EXPECT_TRUE(p->vertexColors);
  // The colour attribute has three components, and vertexAlphas stays false.
  EXPECT_FALSE(p->vertexAlphas);
  EXPECT_TRUE(p->morphTargets);
  EXPECT_TRUE(p->morphColors);
  // The stride is 3 even without normal targets, because colour keeps its third slot. The count is
  // the number of position targets, 2.
  EXPECT_EQ(p->morphTextureStride, 3);
  EXPECT_EQ(p->morphTargetsCount, 2);

  const platform::ValueMap json = p->toJSON();
  // toJSON gives 96 keys in a fixed order from isWebGL2 to morphTextureStride, with unset optional
  // fields as null.
  EXPECT_EQ(json.size(), 96u);
  EXPECT_EQ(json.keys().front(), "isWebGL2");
  EXPECT_EQ(json.keys().back(), "morphTextureStride");
  EXPECT_EQ(json.at("shaderID").asString(), "basic");
  EXPECT_TRUE(json.at("customVertexShaderID").isNull());
  EXPECT_EQ(json.at("morphTargetsCount").asInt(), 2);
  EXPECT_TRUE(json.at("cubeUVHeight").isNull());

  Object3D bare;
  // getParameters needs a mesh; a bare Object3D throws invalid_argument.
  EXPECT_THROW(programs.getParameters(material, {}, 0, nullptr, bare), std::invalid_argument);
}

TEST_F(WebGLProgramsTest, ShaderMaterialsWithTheSameTextsShareStageIds) {
  ShaderMaterial first;
  first.vertexShader = "void main() { gl_Position = vec4(0.0); }";
  first.fragmentShader = "void main() { gl_FragColor = vec4(1.0); }";
  ShaderMaterial second;
  second.vertexShader = first.vertexShader;
  second.fragmentShader = first.fragmentShader;
  const auto a = parametersOf(first);
  const auto b = parametersOf(second);
  EXPECT_FALSE(a->shaderID);
  // Stage ids follow the shader text, so equal texts give equal ids and equal keys, while vertex
  // and fragment ids differ from each other.
  EXPECT_EQ(a->customVertexShaderID, b->customVertexShaderID);
  EXPECT_EQ(a->customFragmentShaderID, b->customFragmentShaderID);
  EXPECT_NE(a->customVertexShaderID, a->customFragmentShaderID);
  EXPECT_EQ(programs.getProgramCacheKey(*a), programs.getProgramCacheKey(*b));
  // A ShaderMaterial's own uniforms are returned as they are, while a built-in material gets a new
  // object on every call.
  EXPECT_EQ(programs.getUniforms(first), first.uniforms);
  MeshBasicMaterial basic;
  EXPECT_NE(programs.getUniforms(basic), programs.getUniforms(basic));

  ShaderMaterial missingText;
  missingText.vertexShader.reset();
  // A ShaderMaterial with no vertex text cannot produce parameters.
  EXPECT_THROW(parametersOf(missingText), std::invalid_argument);
}

TEST_F(WebGLProgramsTest, ProgramsAreSharedCountedAndRebuiltAfterDestruction) {
  const auto parameters = webgl_test::customParameters("void main() {}", "void main() {}");
  const auto first = programs.acquireProgram(parameters, "k");
  const auto again = programs.acquireProgram(parameters, "k");
  EXPECT_EQ(first, again);
  // Each acquire of the same key adds one use.
  EXPECT_EQ(first->usedTimes, 2);
  const int64_t firstId = first->id;

  // The first release only lowers the count; the entry and its GL program stay.
  programs.releaseProgram(*first);
  EXPECT_EQ(programs.programs.size(), 1u);
  EXPECT_TRUE(first->program);
  platform::Console::Capture capture;
  // The last release removes the entry, deletes the GL program and tells the binding states, which
  // prints this line.
  programs.releaseProgram(*first);
  EXPECT_TRUE(programs.programs.empty());
  EXPECT_FALSE(first->program);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{" WebGLBindingStates releaseStatesOfProgram "});

  const auto rebuilt = programs.acquireProgram(parameters, "k");
  // A rebuilt program gets a new, higher id, so state keyed by the old id is not picked up again.
  EXPECT_GT(rebuilt->id, firstId);
  EXPECT_TRUE(rebuilt->usable());

  // Its vertex arrays go with it.
  MeshBasicMaterial material;
  // Setting up binding for the rebuilt program creates vertex arrays keyed by its id, and
  // releasing it must delete every one.
  bindingStates.setup(material, rebuilt->id, rebuilt->getAttributes(), *geometry, nullptr);
  const size_t vertexArraysMade = gl.count("createVertexArray");
  ASSERT_GT(vertexArraysMade, 0u);
  // Clearing the log lets the delete count be compared with the number of arrays made.
  gl.clearCalls();
  programs.releaseProgram(*rebuilt);
  EXPECT_EQ(gl.count("deleteVertexArray"), vertexArraysMade);
}

TEST_F(WebGLProgramsTest, AFailedProgramStaysCachedAndIsNeitherRebuiltNorReportedAgain) {
  gl.compileStatus = 0;
  platform::Console::Capture capture;
  const auto parameters = webgl_test::customParameters("void main() {}", "void main() {}");
  // Compilation fails, but the program is still cached under k.
  const auto failed = programs.acquireProgram(parameters, "k");
  EXPECT_FALSE(failed->usable());
  const size_t programsMade = gl.count("createProgram");
  // The second acquire returns the cached failure, so no program is created and no second message
  // is printed.
  const auto again = programs.acquireProgram(parameters, "k");
  EXPECT_EQ(again, failed);
  EXPECT_EQ(gl.count("createProgram"), programsMade);
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace terravox::engine
