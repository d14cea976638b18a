#include "terravox/engine/renderers/webgl/WebGLBackground.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "support/WebGLManagers.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/renderers/webgl/WebGLShadowMap.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {
namespace {

// Counts the clears the background asks for.
struct CountingClearing : WebGLBackground::Clearing {
  bool autoClear() const override { return autoClearValue; }
  void clearAll() override { ++clears; }
  bool autoClearValue = true;
  int clears = 0;
};

TEST(WebGLBackgroundTest, ClearColourAndWhetherItClears) {
  struct Case {
    const char* name;
    bool alpha;
    bool autoClear;
    bool sceneWithBackground;
    bool plainNode;
    const char* clearColor;
    int clears;
  };
  const Case cases[] = {
      {"background clears even without auto-clear", false, false, true, false, "clearColor(0.5, 0.6, 0.7, 1.0)", 1},
      {"no background, opaque renderer", false, true, false, false, "clearColor(0.0, 0.0, 0.0, 1.0)", 1},
      {"no background, alpha renderer", true, true, false, false, "clearColor(0.0, 0.0, 0.0, 0.0)", 1},
      {"no background, no auto-clear", false, false, false, false, "clearColor(0.0, 0.0, 0.0, 1.0)", 0},
      {"a plain node has no background", false, false, false, true, "clearColor(0.0, 0.0, 0.0, 1.0)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terravox_test::WebGLManagers managers;
    managers.state.buffers().color.setClear(0.1, 0.1, 0.1, 0.5);
    managers.gl.clearCalls();
    CountingClearing clearing;
    clearing.autoClearValue = c.autoClear;
    WebGLBackground background(clearing, managers.state, c.alpha, true);
    Scene scene;
    if (c.sceneWithBackground) scene.background = Color(0.5, 0.6, 0.7);
    Object3D node;
    background.render(c.plainNode ? node : static_cast<Object3D&>(scene));
    EXPECT_EQ(clearing.clears, c.clears);
    EXPECT_EQ(managers.gl.callTexts("clearColor"), std::vector<std::string>{c.clearColor});
  }
}

TEST(WebGLShadowMapTest, APassRunsOnlyWhenEnabledAskedForAndGivenLights) {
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
  webgl_test::GeometryManagers managers;
  Scene scene;
  PerspectiveCamera camera;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebGLShadowMap shadowMap(managers.objects, managers.capabilities);
    shadowMap.enabled = c.enabled;
    shadowMap.autoUpdate = c.autoUpdate;
    shadowMap.needsUpdate = c.needsUpdate;
    std::vector<std::shared_ptr<Light>> lights;
    if (c.withLight) lights.push_back(std::make_shared<DirectionalLight>(0xffffff));
    shadowMap.render(lights, scene, camera);
    // A pass that ran has used up the request; one that returned early leaves it.
    EXPECT_EQ(shadowMap.needsUpdate, c.needsUpdate && !c.runs);
  }
}

TEST(WebGLShadowMapTest, DefaultsAndSharedDepthMaterials) {
  webgl_test::GeometryManagers managers;
  WebGLShadowMap shadowMap(managers.objects, managers.capabilities);
  EXPECT_FALSE(shadowMap.enabled);
  EXPECT_TRUE(shadowMap.autoUpdate);
  EXPECT_EQ(shadowMap.type, 1);
  EXPECT_EQ(shadowMap.maxTextureSize(), managers.capabilities.maxTextureSize);
  EXPECT_EQ(shadowMap.depthMaterial().depthPacking, 3201);
  EXPECT_EQ(WebGLShadowMap::shadowSide(FrontSide), BackSide);
  EXPECT_EQ(WebGLShadowMap::shadowSide(BackSide), FrontSide);
  EXPECT_EQ(WebGLShadowMap::shadowSide(DoubleSide), DoubleSide);
}

}  // namespace
}  // namespace terravox::engine
