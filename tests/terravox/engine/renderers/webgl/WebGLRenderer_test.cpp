// Call-sequence checks of the renderer on the recording gl object.
#include "terravox/engine/renderers/WebGLRenderer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "support/RecordingGl.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

using GL = terravox_gl::OpenGLContextDesktop;
// GL_FLOAT_VEC2, GL_FLOAT_VEC3 and GL_SAMPLER_2D, which the binding does not name.
constexpr int kFloatVec2 = 35664;
constexpr int kFloatVec3 = 35665;
constexpr int kSampler2D = 35678;

// A renderer of 720 x 450 on the recording gl object, whose programs report the basic shader's matrix and colour
// uniforms as active.
class RendererTest : public ::testing::Test {
 protected:
  RendererTest() {
    gl.reportActive(terravox_test::RecordingGl::basicMeshUniforms(),
                    {{"position", 1, kFloatVec3}});
    renderer = std::make_unique<WebGLRenderer>(gl, platform::ValueMap{{"width", 720}, {"height", 450}});
    camera->position.set(0, 0, 5);
    gl.clearCalls();
  }

  // A square of two triangles (six indices) around the origin, moved by x.
  std::shared_ptr<Mesh> square(const std::shared_ptr<Material>& material, double x = 0, size_t indices = 6) {
    auto geometry = std::make_shared<BufferGeometry>();
    geometry->setAttribute("position", webgl_test::floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, 3));
    const int corners[] = {0, 1, 2, 0, 2, 3};
    std::vector<double> index;
    for (size_t i = 0; i < indices; ++i) index.push_back(corners[i % 6]);
    geometry->setIndex(index);
    auto mesh = std::make_shared<Mesh>(geometry, material);
    mesh->position.x = x;
    scene->add(mesh);
    return mesh;
  }

  std::vector<std::string> draws() const { return gl.callTexts("drawElements"); }

  // Makes the recording programs report one more active uniform, at the next free location.
  int addActiveUniform(const std::string& name, int type) {
    const int location = static_cast<int>(gl.activeUniforms.size()) + 1;
    gl.activeUniforms.push_back({name, 1, type});
    gl.uniformLocations[name] = location;
    return location;
  }

  terravox_test::RecordingGl gl;
  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1.6, 0.1, 100);
};

TEST_F(RendererTest, PixelRatioScalesTheViewportAndClearKeepsColourOnRequest) {
  renderer->setPixelRatio(2);
  EXPECT_EQ(renderer->width(), 720);
  EXPECT_EQ(renderer->height(), 450);
  EXPECT_EQ(gl.callTexts("viewport"), std::vector<std::string>{"viewport(0, 0, 1440, 900)"});
  gl.clearCalls();
  renderer->clear(false);
  renderer->clear();
  EXPECT_EQ(gl.callTexts("clear"), (std::vector<std::string>{"clear(1280)", "clear(17664)"}));
}

TEST_F(RendererTest, MissingOrMistypedOptionsFailConstruction) {
  EXPECT_THROW(WebGLRenderer(gl, {{"height", 450}}), std::invalid_argument);
  EXPECT_THROW(WebGLRenderer(gl, {{"width", 720}, {"height", 450}, {"alpha", 1}}), std::invalid_argument);
  EXPECT_THROW(WebGLRenderer(gl, {{"width", 720}, {"height", 450}, {"powerPreference", 2}}), std::invalid_argument);
}

TEST_F(RendererTest, ATargetNeverMadeCurrentHasNoTextureName) {
  WebGLRenderTarget target(64, 64);
  EXPECT_THROW(renderer->getRenderTargetGLTexture(target), std::logic_error);
}

TEST_F(RendererTest, ASecondDrawWithTheSameMaterialUploadsOnlyTheObjectMatrices) {
  auto material = std::make_shared<MeshBasicMaterial>();
  square(material, -1);
  square(material, 1);
  renderer->render(scene, camera);
  ASSERT_EQ(draws().size(), 2u);
  std::vector<std::string> between;
  bool afterFirst = false;
  for (const auto& call : gl.calls()) {
    if (call.name == "drawElements") {
      if (afterFirst) break;
      afterFirst = true;
    } else if (afterFirst && call.name.rfind("uniform", 0) == 0) {
      between.push_back(call.toString().substr(0, call.toString().find(',')));
    }
  }
  // modelViewMatrix (2), normalMatrix (3), modelMatrix (4); the normal matrix of a pure translation is unchanged.
  EXPECT_EQ(between, (std::vector<std::string>{"uniformMatrix4fv(2", "uniformMatrix4fv(4"}));
}

TEST_F(RendererTest, ATransparentDoubleSidedMeshDrawsBackFacesFirst) {
  auto material = std::make_shared<MeshBasicMaterial>();
  material->transparent = true;
  material->side = DoubleSide;
  const int64_t version = material->version;
  square(material);
  renderer->render(scene, camera);
  EXPECT_EQ(draws().size(), 2u);
  std::vector<std::string> faces;
  for (const auto& call : gl.calls()) {
    if (call.name == "frontFace" || call.name == "drawElements") faces.push_back(call.toString());
  }
  // Back faces are drawn by flipping the winding that counts as front.
  EXPECT_EQ(faces, (std::vector<std::string>{"frontFace(2304)", "drawElements(4, 6, 5123, 0)", "frontFace(2305)",
                                             "drawElements(4, 6, 5123, 0)"}));
  EXPECT_EQ(material->side, DoubleSide);
  EXPECT_EQ(material->version, version + 2);
}

TEST_F(RendererTest, DrawRangesAndGroupsOverlap) {
  struct Case {
    const char* name;
    int64_t rangeStart, rangeCount;
    bool wireframe;
    std::optional<BufferGeometry::DrawGroup> group;
    std::string draw;
  };
  const int64_t unlimited = std::numeric_limits<int64_t>::max();
  const Case cases[] = {
      {"group (6, 12) under range (0, 12)", 0, 12, false, BufferGeometry::DrawGroup{6, 12, 0},
       "drawElements(4, 6, 5123, 12)"},
      {"range (0, 12)", 0, 12, false, std::nullopt, "drawElements(4, 12, 5123, 0)"},
      {"unlimited range in wireframe", 0, unlimited, true, std::nullopt, "drawElements(1, 72, 5123, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto material = std::make_shared<MeshBasicMaterial>();
    material->wireframe = c.wireframe;
    material->wireframeLinewidth = 1;
    auto mesh = square(material, 0, 36);
    mesh->geometry->drawRange.start = c.rangeStart;
    mesh->geometry->drawRange.count = c.rangeCount;
    scene->updateMatrixWorld();
    camera->updateMatrixWorld();
    gl.clearCalls();
    renderer->renderBufferDirect(*camera, scene.get(), *mesh->geometry, *material, *mesh, c.group);
    EXPECT_EQ(draws(), std::vector<std::string>{c.draw});
    scene->remove(*mesh);
  }
}

TEST_F(RendererTest, DisposingADrawnMaterialReleasesItsProgramOnce) {
  auto material = std::make_shared<MeshBasicMaterial>();
  auto mesh = square(material);
  renderer->render(scene, camera);
  gl.clearCalls();
  material->dispose();
  material->dispose();
  EXPECT_EQ(gl.count("deleteProgram"), 1u);
  // A material disposed after the renderer is gone finds nothing to release.
  auto other = std::make_shared<MeshBasicMaterial>();
  mesh->material = MaterialSlot(other);
  renderer->render(scene, camera);
  renderer.reset();
  other->dispose();
}

TEST_F(RendererTest, AProgramThatFailedToLinkIsNotDrawn) {
  gl.linkStatus = 0;
  square(std::make_shared<MeshBasicMaterial>());
  renderer->render(scene, camera);
  EXPECT_TRUE(draws().empty());
  // A later frame neither draws nor builds it again.
  gl.clearCalls();
  renderer->render(scene, camera);
  EXPECT_TRUE(draws().empty());
  EXPECT_EQ(gl.count("linkProgram"), 0u);
}

TEST_F(RendererTest, AMaterialListWithoutGroupsDrawsInListOrder) {
  std::vector<std::shared_ptr<Material>> list;
  for (const double opacity : {0.25, 0.5, 0.75}) {
    auto material = std::make_shared<MeshBasicMaterial>();
    material->transparent = true;
    material->opacity = opacity;
    list.push_back(material);
  }
  // The list is given in the reverse of the materials' creation order.
  std::reverse(list.begin(), list.end());
  auto mesh = square(nullptr);
  mesh->material = MaterialSlot(list);
  renderer->render(scene, camera);
  EXPECT_EQ(draws().size(), 3u);
  EXPECT_EQ(gl.callTexts("uniform1f"),
            (std::vector<std::string>{"uniform1f(7, 0.75)", "uniform1f(7, 0.5)", "uniform1f(7, 0.25)"}));
}

TEST_F(RendererTest, ALightOfAnUnknownKindEndsTheCallButNotTheRenderer) {
  auto light = std::make_shared<AmbientLight>(0xffffff);
  light->type = "Light";
  scene->add(light);
  square(std::make_shared<MeshBasicMaterial>());
  EXPECT_THROW(renderer->render(scene, camera), std::runtime_error);
  scene->remove(*light);
  gl.clearCalls();
  renderer->render(scene, camera);
  EXPECT_EQ(draws().size(), 1u);
}

TEST_F(RendererTest, ATransmissiveMaterialSamplesTheOpaqueItemsDrawnIntoATargetOfTheDrawingBufferSize) {
  const int samplerLocation = addActiveUniform("transmissionSamplerMap", kSampler2D);
  const int sizeLocation = addActiveUniform("transmissionSamplerSize", kFloatVec2);
  for (const bool antialias : {false, true}) {
    SCOPED_TRACE(antialias ? "antialias" : "no antialias");
    renderer = std::make_unique<WebGLRenderer>(
        gl, platform::ValueMap{{"width", 720}, {"height", 450}, {"antialias", antialias}});
    renderer->setPixelRatio(2);
    scene = std::make_shared<Scene>();
    square(std::make_shared<MeshBasicMaterial>(), -1);
    auto glass = std::make_shared<MeshPhysicalMaterial>();
    glass->setTransmission(0.5);
    square(glass, 1);
    gl.clearCalls();
    renderer->render(scene, camera);

    const auto& target = renderer->transmissionRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 1440);
    EXPECT_EQ(target->height, 900);
    EXPECT_EQ(target->samples, antialias ? 4 : 0);
    const RendererPropertyMap& targetProperties = renderer->properties.get(*target);
    const char* drawnInto = antialias ? "__webglMultisampledFramebuffer" : "__webglFramebuffer";
    const int64_t framebuffer = targetProperties.find(drawnInto)->asInt();
    const auto texture = renderer->textures.glTexture(*target->texture);
    ASSERT_TRUE(texture.has_value());

    // The opaque square is drawn into the cleared target, which is then resolved and mipmapped; back on the
    // default framebuffer both squares are drawn, the transmissive one with the target's texture and size.
    std::vector<std::string> road;
    bool samplerSet = false;
    for (const auto& call : gl.calls()) {
      const std::string text = call.toString();
      if (call.name == "bindFramebuffer" && call.args[0].asInt() == GL::FRAMEBUFFER) {
        road.push_back(call.args[1].asInt() == framebuffer ? "bind target" : "bind " + call.args[1].toString());
      } else if (call.name == "clear" || call.name == "drawElements" || call.name == "generateMipmap" ||
                 call.name == "blitFramebuffer") {
        road.push_back(call.name);
      } else if (call.name == "bindTexture" && call.args[1].asInt() == static_cast<int64_t>(*texture)) {
        road.push_back("bind transmission texture");
      } else if (text == "uniform2f(" + std::to_string(sizeLocation) + ", 1440.0, 900.0)") {
        road.push_back("size");
      } else if (call.name == "uniform1i" && call.args[0].asInt() == samplerLocation) {
        samplerSet = true;
      }
    }
    // From the bind before the first draw on; what comes before is the frame's clear and the target's set-up.
    const auto firstDraw = std::find(road.begin(), road.end(), "drawElements");
    ASSERT_GE(firstDraw - road.begin(), 2);
    const std::vector<std::string> drawing(firstDraw - 2, road.end());
    std::vector<std::string> expected = {"bind target", "clear", "drawElements"};
    if (antialias) expected.push_back("blitFramebuffer");
    // The texture is bound to make its mipmaps; the draw that samples it binds it again.
    expected.insert(expected.end(), {"bind transmission texture", "generateMipmap", "bind 0", "drawElements",
                                     "bind transmission texture", "size", "drawElements"});
    EXPECT_EQ(drawing, expected);
    EXPECT_TRUE(samplerSet);

    // The next frame reuses the target.
    gl.clearCalls();
    renderer->render(scene, camera);
    EXPECT_EQ(renderer->transmissionRenderTarget(), target);
    EXPECT_EQ(gl.count("createFramebuffer"), 0u);
    EXPECT_EQ(draws().size(), 3u);

    // Disposing the renderer frees the target's GL objects (besides its own placeholder textures) and forgets it.
    gl.clearCalls();
    renderer->dispose();
    EXPECT_EQ(renderer->transmissionRenderTarget(), nullptr);
    const std::vector<std::string> deleted = gl.callTexts("deleteTexture");
    EXPECT_EQ(deleted.front(), "deleteTexture(" + std::to_string(*texture) + ")");
    EXPECT_EQ(deleted.size(), 3u) << "the target's texture and the two placeholders for unset samplers";
    EXPECT_EQ(gl.count("deleteFramebuffer"), antialias ? 2u : 1u);
  }
}

TEST_F(RendererTest, AWarmUpPassDrawsEachNewCombinationOnceIntoAStandInAndTheShownFrameMeetsNoneNew) {
  // Three materials of one kind: one program, three combinations of program and material.
  for (int i = 0; i < 3; ++i) square(std::make_shared<MeshBasicMaterial>(), i - 1);
  // Without a target there is nothing to stand in for.
  EXPECT_EQ(renderer->warmUp(scene, camera, 1000).drawn, 0);
  EXPECT_TRUE(draws().empty());

  auto target = std::make_shared<WebGLRenderTarget>(64, 32);
  renderer->setRenderTarget(target);
  const int64_t shownFramebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
  gl.clearCalls();
  // A spent budget still lets the first new draw of a pass (and its program) go ahead; a pass that finds nothing
  // new draws nothing.
  std::vector<std::pair<int, int>> passes;
  for (int i = 0; i < 4; ++i) {
    const WebGLRenderer::WarmUp found = renderer->warmUp(scene, camera, -1);
    passes.emplace_back(found.drawn, found.pending);
  }
  EXPECT_EQ(passes, (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(renderer->getRenderTarget(), target);
  int64_t bound = -1;
  std::vector<int64_t> drawnInto;
  for (const auto& call : gl.calls()) {
    if (call.name == "bindFramebuffer" && call.args[0].asInt() == GL::FRAMEBUFFER) bound = call.args[1].asInt();
    if (call.name == "drawElements") drawnInto.push_back(bound);
  }
  ASSERT_EQ(drawnInto.size(), 3u);
  for (const int64_t framebuffer : drawnInto) EXPECT_NE(framebuffer, shownFramebuffer);

  gl.clearCalls();
  const int64_t firstDraws = renderer->firstDraws();
  renderer->render(scene, camera);
  EXPECT_EQ(draws().size(), 3u);
  EXPECT_EQ(renderer->firstDraws(), firstDraws);
  // A budget that lasts readies a new material in one pass.
  square(std::make_shared<MeshBasicMaterial>(), 2);
  EXPECT_EQ(renderer->warmUp(scene, camera, 60000).drawn, 1);
}

TEST_F(RendererTest, AWarmUpWithALightShownReadiesTheProgramsTheFramesWithThatLightUse) {
  renderer->setRenderTarget(std::make_shared<WebGLRenderTarget>(64, 32));
  square(std::make_shared<MeshPhongMaterial>());
  auto first = std::make_shared<PointLight>(0xFFFFFF);
  auto second = std::make_shared<PointLight>(0xFFFFFF);
  for (const auto& light : {first, second}) {
    light->visible = false;
    scene->add(light);
  }
  renderer->render(scene, camera);
  const int64_t programs = static_cast<int64_t>(renderer->programCache.programs.size());
  const int64_t firstDraws = renderer->firstDraws();

  // A light that shows unreadied makes the frame build and first draw a program for the new light count.
  first->visible = true;
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), firstDraws + 1);
  EXPECT_EQ(static_cast<int64_t>(renderer->programCache.programs.size()), programs + 1);

  // Shown only for a warm-up pass, the next light is readied: the frame that shows it builds and first draws
  // nothing.
  second->visible = true;
  const WebGLRenderer::WarmUp found = renderer->warmUp(scene, camera, 60000);
  second->visible = false;
  EXPECT_EQ(found.drawn, 1);
  EXPECT_EQ(found.built, 1);
  renderer->render(scene, camera);
  second->visible = true;
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), firstDraws + 1);
  EXPECT_EQ(static_cast<int64_t>(renderer->programCache.programs.size()), programs + 2);
}

TEST_F(RendererTest, TheCompileHookPatchesTheProgramAndItsKeyDecidesWhichMaterialsShareIt) {
  struct Seen {
    const WebGLRenderer* renderer = nullptr;
    int calls = 0;
  } seen;
  const auto hooked = [&seen](const std::string& key) {
    auto material = std::make_shared<MeshBasicMaterial>();
    material->onBeforeCompile = Material::CompileHook{key, [&seen, key](WebGLParameters& parameters,
                                                                          WebGLRenderer& renderer) {
      seen.renderer = &renderer;
      ++seen.calls;
      parameters.fragmentShader += "\n// patched by " + key + "\n";
    }};
    return material;
  };
  square(hooked("tint"), -2);
  square(hooked("tint"), 0);
  square(hooked("shade"), 2);
  square(std::make_shared<MeshBasicMaterial>(), 4);
  renderer->render(scene, camera);

  // Every new material runs its hook once, with this renderer; equal keys share one program, so three are built.
  EXPECT_EQ(seen.calls, 3);
  EXPECT_EQ(seen.renderer, renderer.get());
  EXPECT_EQ(gl.count("linkProgram"), 3u);
  std::vector<std::string> patches;
  for (const auto& call : gl.calls()) {
    if (call.name != "shaderSource") continue;
    const std::string& source = call.args[1].asString();
    const auto at = source.find("// patched by ");
    patches.push_back(at == std::string::npos ? "-" : source.substr(at + 14, source.find('\n', at) - at - 14));
  }
  // Vertex and fragment stage of each program, in draw order (the materials sort by id).
  EXPECT_EQ(patches, (std::vector<std::string>{"-", "tint", "-", "shade", "-", "-"}));

  gl.clearCalls();
  renderer->render(scene, camera);
  EXPECT_EQ(seen.calls, 3);
  EXPECT_EQ(draws().size(), 4u);
}

TEST_F(RendererTest, BeforeRenderHooksReceiveTheValuesOfTheirCall) {
  auto first = std::make_shared<MeshBasicMaterial>();
  auto second = std::make_shared<MeshBasicMaterial>();
  auto mesh = square(nullptr, 0, 12);
  mesh->material = MaterialSlot(std::vector<std::shared_ptr<Material>>{first, second});
  mesh->geometry->addGroup(0, 6, 0);
  mesh->geometry->addGroup(6, 6, 1);
  auto target = std::make_shared<WebGLRenderTarget>(16, 16);
  renderer->setRenderTarget(target);

  std::vector<platform::ValueMap> objectCalls;
  std::vector<platform::ValueMap> sceneCalls;
  mesh->onBeforeRender = [&](const platform::ValueMap& values) { objectCalls.push_back(values); };
  scene->onBeforeRender = [&](const platform::ValueMap& values) { sceneCalls.push_back(values); };
  renderer->render(scene, camera);

  ASSERT_EQ(sceneCalls.size(), 1u);
  EXPECT_EQ(sceneCalls[0].at("renderer").asObject().get(), renderer.get());
  EXPECT_EQ(sceneCalls[0].at("scene").asObject(), scene);
  EXPECT_EQ(sceneCalls[0].at("camera").asObject(), camera);
  EXPECT_EQ(sceneCalls[0].at("renderTarget").asObject(), target);

  ASSERT_EQ(objectCalls.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const platform::ValueMap& values = objectCalls[i];
    EXPECT_EQ(values.at("renderer").asObject().get(), renderer.get());
    EXPECT_EQ(values.at("object").asObject(), mesh);
    EXPECT_EQ(values.at("scene").asObject(), scene);
    EXPECT_EQ(values.at("camera").asObject(), camera);
    EXPECT_EQ(values.at("geometry").asObject(), mesh->geometry);
    EXPECT_EQ(values.at("material").asObject(), i == 0 ? first : second);
    EXPECT_EQ(values.at("group"),
              platform::Value(platform::ValueMap{{"start", 6 * static_cast<int64_t>(i)}, {"count", 6},
                                                 {"materialIndex", static_cast<int64_t>(i)}}));
  }
  // A node that is not a scene, rendered as the root, has its hook called only as a drawn object.
  objectCalls.clear();
  renderer->render(mesh, camera);
  EXPECT_EQ(objectCalls.size(), 2u);
  EXPECT_EQ(sceneCalls.size(), 1u);
}

}  // namespace
}  // namespace terravox::engine
