// The shadow pass on the recording gl object: when it runs at all, the targets and viewports it makes for each
// kind of light, what it draws and with which side.
#include "terravox/engine/renderers/webgl/WebGLShadowMap.h"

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
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using GL = terravox_gl::OpenGLContextDesktop;
// GL_FLOAT_VEC3, which the binding does not name.
constexpr int kFloatVec3 = 35665;

// A renderer on the recording gl object with shadows on, a scene and a camera; `maxTextureSize` is what the GPU
// reports.
class ShadowPassTest : public ::testing::Test {
 public:
  void makeRenderer(int maxTextureSize = 16384) {
    gl.parameters[GL::MAX_TEXTURE_SIZE] = maxTextureSize;
    gl.activeAttributes = {{"position", 1, kFloatVec3}};
    gl.attribLocations["position"] = 0;
    renderer = std::make_unique<WebGLRenderer>(gl, platform::ValueMap{{"width", 64}, {"height", 64}});
    renderer->shadowMap.enabled = true;
    gl.clearCalls();
  }

  void SetUp() override { makeRenderer(); }

  // A casting square of two triangles around `position`, in `parent` (the scene by default).
  std::shared_ptr<Mesh> caster(const Vector3& position = Vector3(0, 0, 0), Object3D* parent = nullptr) {
    auto geometry = std::make_shared<BufferGeometry>();
    geometry->setAttribute("position", webgl_test::floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, 3));
    geometry->setIndex({0, 1, 2, 0, 2, 3});
    auto mesh = std::make_shared<Mesh>(geometry, std::make_shared<MeshBasicMaterial>());
    mesh->position.copy(position);
    mesh->castShadow = true;
    (parent ? *parent : static_cast<Object3D&>(*scene)).add(mesh);
    return mesh;
  }

  // A light above the origin, looking down, casting shadows, in the scene.
  template <typename LightKind>
  std::shared_ptr<LightKind> light() {
    auto made = std::make_shared<LightKind>(0xffffff);
    made->position.set(0, 10, 0.001);
    made->castShadow = true;
    scene->add(made);
    return made;
  }

  // One shadow pass over `lights`, as the frame runs it.
  void pass(const std::vector<std::shared_ptr<Light>>& lights) {
    scene->updateMatrixWorld();
    camera->updateMatrixWorld();
    renderer->shadowMap.render(lights, *scene, *camera);
  }

  size_t draws() const { return gl.count("drawElements") + gl.count("drawArrays"); }

  terravox_test::RecordingGl gl;
  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
};

TEST_F(ShadowPassTest, APassRunsOnlyWhenEnabledAskedForAndGivenLights) {
  struct Case {
    const char* name;
    bool enabled, autoUpdate, needsUpdate, withLight, runs;
  };
  const Case cases[] = {
      {"disabled", false, true, true, true, false},
      {"neither automatic nor asked for", true, false, false, true, false},
      {"no lights", true, true, true, false, false},
      {"asked for once", true, false, true, true, true},
      {"automatic", true, true, true, true, true},
  };
  caster();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeRenderer();
    WebGLShadowMap& shadowMap = renderer->shadowMap;
    shadowMap.enabled = c.enabled;
    shadowMap.autoUpdate = c.autoUpdate;
    shadowMap.needsUpdate = c.needsUpdate;
    auto sun = light<DirectionalLight>();
    std::vector<std::shared_ptr<Light>> lights;
    if (c.withLight) lights.push_back(sun);
    pass(lights);
    // A pass that ran has used up the request; one that returned early leaves it, and made no GL call at all.
    EXPECT_EQ(shadowMap.needsUpdate, c.needsUpdate && !c.runs);
    EXPECT_EQ(gl.calls().empty(), !c.runs);
    EXPECT_EQ(draws(), c.runs ? 1u : 0u);
    EXPECT_EQ(sun->shadow->map != nullptr, c.runs);
    scene->remove(*sun);
  }
}

TEST_F(ShadowPassTest, ARequestedPassRendersOnceThenNotAgain) {
  caster();
  auto sun = light<DirectionalLight>();
  renderer->shadowMap.autoUpdate = false;
  renderer->shadowMap.needsUpdate = true;
  pass({sun});
  EXPECT_EQ(draws(), 1u);
  EXPECT_FALSE(renderer->shadowMap.needsUpdate);
  gl.clearCalls();
  pass({sun});
  EXPECT_TRUE(gl.calls().empty());
}

TEST_F(ShadowPassTest, DefaultsAndSharedDepthMaterials) {
  const WebGLShadowMap& shadowMap = renderer->shadowMap;
  EXPECT_TRUE(shadowMap.autoUpdate);
  EXPECT_FALSE(shadowMap.needsUpdate);
  EXPECT_EQ(shadowMap.type, 1);
  EXPECT_EQ(shadowMap.maxTextureSize(), 16384);
  EXPECT_EQ(shadowMap.depthMaterial().depthPacking, 3201);
  EXPECT_EQ(WebGLShadowMap::shadowSide(FrontSide), BackSide);
  EXPECT_EQ(WebGLShadowMap::shadowSide(BackSide), FrontSide);
  EXPECT_EQ(WebGLShadowMap::shadowSide(DoubleSide), DoubleSide);
}

// Target and viewports per light kind and GPU limit; a clamped size is written back into the shadow's mapSize.
TEST_F(ShadowPassTest, TargetsAndViewportsFollowTheLayoutAndTheTextureLimit) {
  struct Case {
    const char* name;
    bool point;
    double mapSize;
    int maxTextureSize;
    Vector2 expectedMapSize;
    int targetWidth, targetHeight;
    std::vector<std::string> viewports;
  };
  const std::vector<Case> cases = {
      {"point light, 512",
       true,
       512,
       16384,
       {512, 512},
       2048,
       1024,
       // Faces +X, -X, +Z, -Z, +Y, -Y at cells (2, 1), (0, 1), (3, 1), (1, 1), (3, 0), (1, 0).
       {"viewport(1024, 512, 512, 512)", "viewport(0, 512, 512, 512)", "viewport(1536, 512, 512, 512)",
        "viewport(512, 512, 512, 512)", "viewport(1536, 0, 512, 512)", "viewport(512, 0, 512, 512)"}},
      {"point light, 512 on a GPU of 1024",
       true,
       512,
       1024,
       {256, 512},
       1024,
       1024,
       {"viewport(512, 512, 256, 512)", "viewport(0, 512, 256, 512)", "viewport(768, 512, 256, 512)",
        "viewport(256, 512, 256, 512)", "viewport(768, 0, 256, 512)", "viewport(256, 0, 256, 512)"}},
      {"directional light, 4096 on a GPU of 2048", false, 4096, 2048, {2048, 2048}, 2048, 2048,
       {"viewport(0, 0, 2048, 2048)"}},
      {"directional light, 512", false, 512, 16384, {512, 512}, 512, 512, {"viewport(0, 0, 512, 512)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeRenderer(c.maxTextureSize);
    std::shared_ptr<Light> caster =
        c.point ? std::shared_ptr<Light>(light<PointLight>()) : std::shared_ptr<Light>(light<DirectionalLight>());
    caster->name = "lamp";
    caster->shadow->mapSize.set(c.mapSize, c.mapSize);
    pass({caster});
    EXPECT_EQ(caster->shadow->mapSize.x, c.expectedMapSize.x);
    EXPECT_EQ(caster->shadow->mapSize.y, c.expectedMapSize.y);
    ASSERT_NE(caster->shadow->map, nullptr);
    EXPECT_EQ(caster->shadow->map->width, c.targetWidth);
    EXPECT_EQ(caster->shadow->map->height, c.targetHeight);
    EXPECT_EQ(caster->shadow->map->texture->name, "lamp.shadowMap");
    EXPECT_EQ(caster->shadow->map->texture->minFilter, NearestFilter);
    EXPECT_EQ(caster->shadow->map->texture->magFilter, NearestFilter);
    // The target is made current with its whole viewport and cleared once (colour, depth and stencil), each face
    // gets its viewport (the state cache drops a repeat), and the screen's viewport comes back.
    EXPECT_EQ(gl.callTexts("clear"), std::vector<std::string>{"clear(17664)"});
    std::vector<std::string> expected = {"viewport(0, 0, " + std::to_string(c.targetWidth) + ", " +
                                         std::to_string(c.targetHeight) + ")"};
    for (const std::string& viewport : c.viewports) {
      if (viewport != expected.back()) expected.push_back(viewport);
    }
    expected.push_back("viewport(0, 0, 64, 64)");
    EXPECT_EQ(gl.callTexts("viewport"), expected);
    EXPECT_EQ(renderer->getRenderTarget(), nullptr);
    scene->remove(*caster);
  }
}

TEST_F(ShadowPassTest, ThePassLeavesTheRenderTargetAndCubeFaceItFound) {
  caster();
  auto target = std::make_shared<WebGLRenderTarget>(32, 32);
  renderer->setRenderTarget(target);
  pass({light<SpotLight>()});
  EXPECT_EQ(renderer->getRenderTarget(), target);
  EXPECT_EQ(gl.callTexts("viewport").back(), "viewport(0, 0, 32, 32)");
}

// The shared depth material takes each caster material's shadow side, or its side with front and back swapped,
// without a new program version.
TEST_F(ShadowPassTest, TheDepthMaterialTakesTheShadowSide) {
  struct Case {
    const char* name;
    int side;
    std::optional<int> shadowSide;
    int drawnSide;
    std::vector<std::string> culling;
  };
  const Case cases[] = {
      // Back faces are drawn by turning the front face clockwise with back-face culling; the cases run in order
      // on one state cache, which sends only changes.
      {"front", FrontSide, std::nullopt, BackSide, {"frontFace(2304)"}},
      {"back", BackSide, std::nullopt, FrontSide, {"frontFace(2305)"}},
      {"double", DoubleSide, std::nullopt, DoubleSide, {"disable(2884)"}},
      {"front with a double shadow side", FrontSide, DoubleSide, DoubleSide, {}},
      {"double with a front shadow side", DoubleSide, FrontSide, FrontSide, {"enable(2884)"}},
  };
  auto mesh = caster();
  auto sun = light<DirectionalLight>();
  const int64_t version = renderer->shadowMap.depthMaterial().version;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mesh->material.single()->side = c.side;
    mesh->material.single()->shadowSide = c.shadowSide;
    gl.clearCalls();
    pass({sun});
    EXPECT_EQ(renderer->shadowMap.depthMaterial().side, c.drawnSide);
    EXPECT_EQ(renderer->shadowMap.depthMaterial().version, version);
    std::vector<std::string> culling;
    for (const std::string& call : gl.callTexts()) {
      if (call.starts_with("frontFace") || call == "enable(2884)" || call == "disable(2884)") culling.push_back(call);
    }
    EXPECT_EQ(culling, c.culling);
    EXPECT_EQ(draws(), 1u);
  }
}

// What casts: visible meshes with castShadow that the render call's camera sees by layers, in visible subtrees;
// never sprites.
TEST_F(ShadowPassTest, CastersAreChosenByVisibilityKindFlagAndTheRenderCamerasLayers) {
  struct Case {
    const char* name;
    std::function<void(ShadowPassTest&)> build;
    size_t draws;
  };
  const std::vector<Case> cases = {
      {"one caster", [](ShadowPassTest& t) { t.caster(); }, 1},
      {"castShadow false", [](ShadowPassTest& t) { t.caster()->castShadow = false; }, 0},
      {"a non-caster still lets its child cast",
       [](ShadowPassTest& t) {
         auto parent = t.caster();
         parent->castShadow = false;
         t.caster(Vector3(0, 0, 0), parent.get());
       },
       1},
      {"an invisible group hides its subtree",
       [](ShadowPassTest& t) {
         auto group = std::make_shared<Group>();
         group->visible = false;
         t.scene->add(group);
         t.caster(Vector3(0, 0, 0), group.get());
       },
       0},
      {"a sprite never casts",
       [](ShadowPassTest& t) {
         auto sprite = std::make_shared<Sprite>(std::make_shared<SpriteMaterial>());
         sprite->castShadow = true;
         t.scene->add(sprite);
       },
       0},
      {"an invisible material",
       [](ShadowPassTest& t) { t.caster()->material.single()->visible = false; }, 0},
      {"outside the shadow camera's frustum", [](ShadowPassTest& t) { t.caster(Vector3(100, 0, 0)); }, 0},
      // The render camera sees layer 1 only; the shadow camera keeps layer 0.
      {"on a layer the render camera sees",
       [](ShadowPassTest& t) {
         t.camera->layers.mask = 2;
         t.caster()->layers.mask = 2;
       },
       1},
      {"on a layer only the shadow camera sees",
       [](ShadowPassTest& t) {
         t.camera->layers.mask = 2;
         t.caster();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_shared<Scene>();
    camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
    c.build(*this);
    auto sun = light<DirectionalLight>();
    gl.clearCalls();
    pass({sun});
    EXPECT_EQ(draws(), c.draws);
  }
}

TEST_F(ShadowPassTest, AMaterialListDrawsEachGroupWithAVisibleMaterial) {
  auto mesh = caster();
  BufferGeometry& geometry = *mesh->geometry;
  geometry.addGroup(0, 3, 0);
  geometry.addGroup(3, 3, 1);
  geometry.addGroup(0, 6, 2);
  geometry.addGroup(0, 6, 5);
  auto hidden = std::make_shared<MeshBasicMaterial>();
  hidden->visible = false;
  mesh->material = MaterialSlot(std::vector<std::shared_ptr<Material>>{
      std::make_shared<MeshBasicMaterial>(), hidden, std::make_shared<MeshBasicMaterial>()});
  pass({light<DirectionalLight>()});
  EXPECT_EQ(gl.callTexts("drawElements"),
            (std::vector<std::string>{"drawElements(4, 3, 5123, 0)", "drawElements(4, 6, 5123, 0)"}));
}

// A point light draws distances from its own position, over its shadow camera's range, once per cube face that
// sees the caster.
TEST_F(ShadowPassTest, APointLightDrawsDistancesFromItsPosition) {
  caster(Vector3(0, 0, 0));
  auto lamp = light<PointLight>();
  lamp->position.set(0, 3, 0);
  lamp->distance = 40;
  pass({lamp});
  const MeshDistanceMaterial& distance = renderer->shadowMap.distanceMaterial();
  EXPECT_EQ(distance.referencePosition.x, 0);
  EXPECT_EQ(distance.referencePosition.y, 3);
  EXPECT_EQ(distance.referencePosition.z, 0);
  EXPECT_EQ(distance.nearDistance, 0.5);
  EXPECT_EQ(distance.farDistance, 40);
  EXPECT_EQ(draws(), 1u);
}

}  // namespace
}  // namespace terravox::engine
