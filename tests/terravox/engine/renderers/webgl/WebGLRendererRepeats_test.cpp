// Draws of a list walk that repeat the draw before them (same geometry, material and node type) skip the program,
// vertex-array and settings checks: these tests show that such draws send exactly what the full checks send, and
// that every change that needs a new program, vertex array or setting is still seen by the next draw, whether it
// comes between two frames or from a before-render callback within one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "support/RecordingGl.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

using GL = terravox_gl::OpenGLContextDesktop;
// GL_FLOAT_VEC3 and GL_BOOL, which the binding does not name.
constexpr int kFloatVec3 = 35665;
constexpr int kBool = 35670;

// A square of two triangles around the origin, indexed.
std::shared_ptr<BufferGeometry> squareGeometry() {
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position", webgl_test::floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, 3));
  geometry->setIndex(std::vector<double>{0, 1, 2, 0, 2, 3});
  return geometry;
}

// A renderer on its own recording gl object whose programs report the basic shader's uniforms, a shadow switch
// and the position and normal attributes as active.
struct Stage {
  Stage() {
    std::vector<terravox_gl::ActiveInfo> uniforms = terravox_test::RecordingGl::basicMeshUniforms();
    uniforms.push_back({"receiveShadow", 1, kBool});
    gl.reportActive(uniforms, {{"position", 1, kFloatVec3}, {"normal", 1, kFloatVec3}});
    renderer = std::make_unique<WebGLRenderer>(gl, platform::ValueMap{{"width", 720}, {"height", 450}});
    camera->position.set(0, 0, 8);
  }

  std::shared_ptr<Mesh> add(const std::shared_ptr<BufferGeometry>& geometry, const std::shared_ptr<Material>& material,
                            double x, double y = 0) {
    auto mesh = std::make_shared<Mesh>(geometry, material);
    mesh->position.set(x, y, 0);
    scene->add(mesh);
    meshes.push_back(mesh);
    return mesh;
  }

  // The calls of one frame.
  std::vector<std::string> frame() {
    gl.clearCalls();
    renderer->render(scene, camera);
    return gl.callTexts();
  }

  terravox_test::RecordingGl gl;
  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1.6, 0.1, 100);
  std::vector<std::shared_ptr<Mesh>> meshes;
};

// The calls between the (n-1)-th and the n-th draw of a frame's calls (n = 0: before the first draw).
std::vector<std::string> beforeDraw(const std::vector<std::string>& calls, size_t n) {
  std::vector<std::string> out;
  size_t draws = 0;
  for (const std::string& call : calls) {
    if (call.rfind("drawElements", 0) == 0) {
      if (draws == n) return out;
      ++draws;
      out.clear();
      continue;
    }
    out.push_back(call);
  }
  return {};
}

bool anyStartsWith(const std::vector<std::string>& calls, const std::string& prefix) {
  for (const std::string& call : calls) {
    if (call.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(RendererRepeats, RepeatedDrawsSendExactlyWhatTheFullChecksSend) {
  // One scene with runs of equal draws and the breaks between them: another geometry, another material, a
  // wireframe material, mirrored nodes, a node that receives shadows and a grouped multi-material node. Once drawn
  // as it is and once with a before-render callback on every node (which makes each draw check everything), the
  // two frames must send the same calls.
  const auto build = [](Stage& stage, bool hooks) {
    auto first = squareGeometry();
    auto second = squareGeometry();
    auto red = std::make_shared<MeshBasicMaterial>();
    red->color->setRGB(1, 0, 0);
    auto blue = std::make_shared<MeshBasicMaterial>();
    blue->color->setRGB(0, 0, 1);
    auto lines = std::make_shared<MeshBasicMaterial>();
    lines->wireframe = true;
    for (int i = 0; i < 4; ++i) stage.add(first, red, i - 2.0, 1);
    stage.meshes[1]->scale.set(-1, 1, 1);
    stage.meshes[2]->scale.set(-1, -1, 1);
    stage.meshes[3]->scale.set(-1, -1, -1);
    stage.add(first, red, 3, 1)->receiveShadow = true;
    stage.add(second, red, -3, -1);
    stage.add(second, red, -2, -1);
    for (int i = 0; i < 3; ++i) stage.add(first, blue, i, -1);
    for (int i = 0; i < 2; ++i) stage.add(first, lines, i, 2);
    auto grouped = squareGeometry();
    grouped->setIndex(std::vector<double>{0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
    grouped->addGroup(0, 6, 0);
    grouped->addGroup(6, 6, 1);
    auto multi = stage.add(grouped, nullptr, 0, -2);
    multi->material = MaterialSlot(std::vector<std::shared_ptr<Material>>{red, blue});
    if (hooks) {
      for (const auto& mesh : stage.meshes) mesh->onBeforeRender = [](const platform::ValueMap&) {};
    }
  };
  Stage plain;
  Stage checked;
  build(plain, false);
  build(checked, true);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const auto calls = plain.frame();
    EXPECT_EQ(calls, checked.frame());
    EXPECT_GT(plain.renderer->repeatedDraws(), 0);
    EXPECT_EQ(checked.renderer->repeatedDraws(), 0);
  }
}

TEST(RendererRepeats, ADrawOfTheSameGeometryAndMaterialSendsOnlyWhatBelongsToItsNode) {
  Stage stage;
  auto geometry = squareGeometry();
  auto material = std::make_shared<MeshBasicMaterial>();
  for (int i = 0; i < 3; ++i) stage.add(geometry, material, i - 1.0);
  stage.meshes[1]->scale.set(-1, 1, 1);
  stage.frame();
  const auto calls = stage.frame();
  EXPECT_EQ(stage.renderer->repeatedDraws(), 2);
  // The mirrored middle node turns the winding and the last turns it back; nothing else but their matrices goes.
  for (const size_t draw : {1u, 2u}) {
    SCOPED_TRACE(draw);
    for (const std::string& call : beforeDraw(calls, draw)) {
      EXPECT_TRUE(call.rfind("uniformMatrix", 0) == 0 || call.rfind("frontFace", 0) == 0) << call;
    }
  }
  EXPECT_TRUE(anyStartsWith(beforeDraw(calls, 1), "frontFace(2304)"));
  EXPECT_TRUE(anyStartsWith(beforeDraw(calls, 2), "frontFace(2305)"));
}

TEST(RendererRepeats, AMaterialSwitchOnTheSameGeometryKeepsTheVertexArrayAndSendsTheColour) {
  Stage stage;
  auto geometry = squareGeometry();
  auto red = std::make_shared<MeshBasicMaterial>();
  red->color->setRGB(1, 0, 0);
  auto blue = std::make_shared<MeshBasicMaterial>();
  blue->color->setRGB(0, 0, 1);
  stage.add(geometry, red, -1);
  stage.add(geometry, blue, 1);
  stage.frame();
  const auto between = beforeDraw(stage.frame(), 1);
  EXPECT_TRUE(anyStartsWith(between, "uniform3f(6, 0.0, 0.0, 1.0)"));
  EXPECT_FALSE(anyStartsWith(between, "bindVertexArray"));
  EXPECT_FALSE(anyStartsWith(between, "vertexAttribPointer"));
}

TEST(RendererRepeats, ANodeOfItsOwnShadowSwitchSendsIt) {
  Stage stage;
  auto geometry = squareGeometry();
  auto material = std::make_shared<MeshBasicMaterial>();
  for (int i = 0; i < 3; ++i) stage.add(geometry, material, i - 1.0);
  stage.meshes[1]->receiveShadow = true;
  stage.frame();
  const auto calls = stage.frame();
  EXPECT_EQ(stage.renderer->repeatedDraws(), 2);
  EXPECT_TRUE(anyStartsWith(beforeDraw(calls, 1), "uniform1i(8, 1)"));
  EXPECT_TRUE(anyStartsWith(beforeDraw(calls, 2), "uniform1i(8, 0)"));
}

TEST(RendererRepeats, AfterAMaterialSwitchTheShadowSwitchInGlIsTheNodes) {
  // Two materials on one program, each drawn by nodes whose shadow switches differ from the other material's. The
  // switch a material last sent is no proof of what GL holds: the other material's draws send theirs in between,
  // within a frame and from one frame to the next.
  struct Case {
    const char* name;
    std::vector<bool> redNodes;
    std::vector<bool> blueNodes;
  };
  const std::vector<Case> cases = {
      {"one node each, on and off", {true}, {false}},
      {"one node each, off and on", {false}, {true}},
      {"both on", {true}, {true}},
      {"runs that end unlike they start", {true, false}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    auto geometry = squareGeometry();
    auto red = std::make_shared<MeshBasicMaterial>();
    auto blue = std::make_shared<MeshBasicMaterial>();
    std::vector<bool> expected;
    double x = -3;
    for (const bool on : c.redNodes) {
      stage.add(geometry, red, x++)->receiveShadow = on;
      expected.push_back(on);
    }
    for (const bool on : c.blueNodes) {
      stage.add(geometry, blue, x++)->receiveShadow = on;
      expected.push_back(on);
    }
    // What GL holds for the switch at each draw, read from the calls of three frames in a row.
    std::optional<bool> held;
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      size_t draw = 0;
      for (const std::string& call : stage.frame()) {
        if (call.rfind("uniform1i(8, ", 0) == 0) held = call == "uniform1i(8, 1)";
        if (call.rfind("drawElements", 0) != 0) continue;
        ASSERT_LT(draw, expected.size());
        SCOPED_TRACE(draw);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(*held, expected[draw]);
        ++draw;
      }
      EXPECT_EQ(draw, expected.size());
    }
  }
}

// A change to the scene and what the next draw must send because of it.
struct Change {
  const char* name;
  std::function<void(Stage&, Mesh&)> apply;
  // Whether the change may come from a before-render callback within a frame (the buffers of the frame are
  // uploaded before any callback runs, so a new vertex buffer waits for the next frame).
  bool withinFrame;
  std::function<bool(const std::vector<std::string>&)> seen;
  bool lit = false;
};

std::vector<Change> changes() {
  const auto linked = [](const std::vector<std::string>& calls) { return anyStartsWith(calls, "linkProgram"); };
  return {
      {"defines changed with needsUpdate",
       [](Stage&, Mesh& mesh) {
         mesh.material.single()->defines = platform::ValueMap{{"TINT", 1}};
         mesh.material.single()->setNeedsUpdate(true);
       },
       true, linked},
      {"compile hook with needsUpdate",
       [](Stage&, Mesh& mesh) {
         mesh.material.single()->onBeforeCompile =
             Material::CompileHook{"tint", [](WebGLParameters&, WebGLRenderer&) {}};
         mesh.material.single()->setNeedsUpdate(true);
       },
       true, linked},
      {"index replaced",
       [](Stage&, Mesh& mesh) { mesh.geometry->setIndex(std::vector<double>{0, 2, 1, 0, 3, 2}); }, true,
       [](const std::vector<std::string>& calls) { return anyStartsWith(calls, "bindBuffer(34963"); }},
      {"side changed", [](Stage&, Mesh& mesh) { mesh.material.single()->side = DoubleSide; }, true,
       [](const std::vector<std::string>& calls) { return anyStartsWith(calls, "disable(2884)"); }},
      {"attribute added that the program reads",
       [](Stage&, Mesh& mesh) {
         mesh.geometry->setAttribute("normal", webgl_test::floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
       },
       false, [](const std::vector<std::string>& calls) { return anyStartsWith(calls, "enableVertexAttribArray(1)"); }},
      {"attribute replaced",
       [](Stage&, Mesh& mesh) {
         mesh.geometry->setAttribute("position", webgl_test::floats({-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0}, 3));
       },
       false, [](const std::vector<std::string>& calls) { return anyStartsWith(calls, "vertexAttribPointer(0"); }},
      {"morph targets added",
       [](Stage& stage, Mesh& mesh) {
         mesh.geometry->morphAttributes.set(
             "position", {webgl_test::floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, 3)});
         for (const auto& node : stage.meshes) node->updateMorphTargets();
       },
       false, linked},
      {"fog added", [](Stage& stage, Mesh&) { stage.scene->fog = std::make_shared<Fog>(0xffffff, 1, 10); }, false,
       linked},
      {"clipping planes set",
       [](Stage& stage, Mesh&) {
         Plane plane;
         plane.setComponents(1, 0, 0, 0);
         stage.renderer->clippingPlanes = {plane};
       },
       false, linked},
      {"camera changed",
       [](Stage& stage, Mesh&) {
         auto other = std::make_shared<PerspectiveCamera>(30, 1.6, 0.1, 100);
         other->position.set(0, 0, 8);
         stage.camera = other;
       },
       false, [](const std::vector<std::string>& calls) { return anyStartsWith(calls, "uniformMatrix4fv(1"); }},
      {"light added", [](Stage& stage, Mesh&) { stage.scene->add(std::make_shared<DirectionalLight>(0xffffff)); },
       false, linked, true},
  };
}

TEST(RendererRepeats, AChangeBetweenFramesIsSeenByTheFirstDraw) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.name);
    Stage stage;
    auto geometry = squareGeometry();
    std::shared_ptr<Material> material = change.lit ? std::shared_ptr<Material>(std::make_shared<MeshPhongMaterial>())
                                                    : std::make_shared<MeshBasicMaterial>();
    material->fog = true;
    for (int i = 0; i < 3; ++i) stage.add(geometry, material, i - 1.0);
    stage.frame();
    EXPECT_FALSE(change.seen(beforeDraw(stage.frame(), 0)));
    EXPECT_EQ(stage.renderer->repeatedDraws(), 2);
    change.apply(stage, *stage.meshes[0]);
    const auto calls = stage.frame();
    EXPECT_TRUE(change.seen(beforeDraw(calls, 0)));
    // The two draws after it repeat the first again.
    EXPECT_EQ(stage.renderer->repeatedDraws(), 2);
  }
}

TEST(RendererRepeats, AChangeFromABeforeRenderCallbackIsSeenByThatNodesDraw) {
  for (const Change& change : changes()) {
    if (!change.withinFrame) continue;
    SCOPED_TRACE(change.name);
    Stage stage;
    auto geometry = squareGeometry();
    auto material = std::make_shared<MeshBasicMaterial>();
    for (int i = 0; i < 3; ++i) stage.add(geometry, material, i - 1.0);
    stage.frame();
    bool applied = false;
    Mesh& middle = *stage.meshes[1];
    middle.onBeforeRender = [&](const platform::ValueMap&) {
      if (applied) return;
      applied = true;
      change.apply(stage, middle);
    };
    const auto calls = stage.frame();
    ASSERT_TRUE(applied);
    EXPECT_FALSE(change.seen(beforeDraw(calls, 0)));
    EXPECT_TRUE(change.seen(beforeDraw(calls, 1)));
    EXPECT_FALSE(change.seen(beforeDraw(calls, 2)));
    // The node with the callback checks everything; the last draw repeats it.
    EXPECT_EQ(stage.renderer->repeatedDraws(), 1);
  }
}

TEST(RendererRepeats, ANodeMovedOutOfTheCamerasLayersByAnEarlierCallbackIsNotDrawn) {
  // The list walk takes the layer test of the list's filling as still true until a callback runs; after one, it
  // tests again.
  Stage stage;
  auto geometry = squareGeometry();
  auto material = std::make_shared<MeshBasicMaterial>();
  for (int i = 0; i < 3; ++i) stage.add(geometry, material, i - 1.0);
  stage.frame();
  EXPECT_EQ(stage.gl.count("drawElements"), 3u);
  Mesh& last = *stage.meshes[2];
  stage.meshes[0]->onBeforeRender = [&last](const platform::ValueMap&) {
    last.layers.disableAll();
    last.layers.enable(5);
  };
  stage.frame();
  EXPECT_EQ(stage.gl.count("drawElements"), 2u);
}

TEST(RendererRepeats, AReplacedUniformEntryOfAShaderMaterialIsUploaded) {
  Stage stage;
  auto material = std::make_shared<ShaderMaterial>();
  material->uniforms->setNewEntry("diffuse", UniformValue(std::make_shared<Color>(1.0, 0.0, 0.0)));
  stage.add(squareGeometry(), material, 0);
  EXPECT_TRUE(anyStartsWith(stage.frame(), "uniform3f(6, 1.0, 0.0, 0.0)"));
  // A new entry object under the same name: the entries found by name before must be looked up again.
  material->uniforms->setNewEntry("diffuse", UniformValue(std::make_shared<Color>(0.0, 1.0, 0.0)));
  material->uniformsNeedUpdate = true;
  EXPECT_TRUE(anyStartsWith(stage.frame(), "uniform3f(6, 0.0, 1.0, 0.0)"));
}

TEST(RendererRepeats, ADirectDrawIsNeverRepeated) {
  Stage stage;
  auto geometry = squareGeometry();
  auto material = std::make_shared<MeshBasicMaterial>();
  auto mesh = stage.add(geometry, material, 0);
  stage.frame();
  stage.scene->updateMatrixWorld();
  for (int i = 0; i < 2; ++i) {
    stage.renderer->renderBufferDirect(*stage.camera, stage.scene.get(), *geometry, *material, *mesh, std::nullopt);
  }
  EXPECT_EQ(stage.renderer->repeatedDraws(), 0);
}

}  // namespace
}  // namespace terravox::engine
