// Call-sequence checks of the renderer on the recording gl object.
#include "terravox/engine/renderers/WebGLRenderer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "support/RecordingGl.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

using GL = terravox_gl::OpenGLContextDesktop;
// GL_FLOAT_VEC3, which the binding does not name.
constexpr int kFloatVec3 = 35665;

// A renderer of 720 x 450 on the recording gl object, whose programs report the basic shader's matrix and colour
// uniforms as active.
class RendererTest : public ::testing::Test {
 protected:
  RendererTest() {
    const std::vector<std::pair<std::string, int>> uniforms = {
        {"projectionMatrix", GL::FLOAT_MAT4}, {"modelViewMatrix", GL::FLOAT_MAT4}, {"normalMatrix", GL::FLOAT_MAT3},
        {"modelMatrix", GL::FLOAT_MAT4},      {"viewMatrix", GL::FLOAT_MAT4},      {"diffuse", kFloatVec3},
        {"opacity", GL::FLOAT}};
    int location = 1;
    for (const auto& [name, type] : uniforms) {
      gl.activeUniforms.push_back({name, 1, type});
      gl.uniformLocations[name] = location++;
    }
    gl.activeAttributes.push_back({"position", 1, kFloatVec3});
    gl.attribLocations["position"] = 0;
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

}  // namespace
}  // namespace terravox::engine
