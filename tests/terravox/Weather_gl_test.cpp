// The weather's fog drawn on the headless context: at level 0 it is there but shows nowhere.
#include <memory>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/GameWorld.h"
#include "support/Image.h"
#include "support/RecordingAudio.h"
#include "terravox/Space.h"
#include "terravox/Weather.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using terravox_test::Image;

class WeatherGLTest : public terravox_test::GLTest {
 protected:
  static constexpr int kSize = 32;

  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
    // A red wall 50 units away filling the view, in front of a blue clear colour.
    auto wall = std::make_shared<engine::Mesh>(
        std::make_shared<engine::PlaneGeometry>(200, 200),
        std::make_shared<engine::MeshBasicMaterial>(platform::ValueMap{{"color", 0xFF0000}}));
    wall->position.set(0, 0, -50);
    scene->add(wall);
    scene->background = std::make_shared<engine::Color>(0, 0, 1);
    Space::init(std::make_shared<engine::Group>(), scene);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  Image draw() {
    auto target = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
    renderer->setRenderTarget(target);
    renderer->render(scene, camera);
    EXPECT_EQ(drainErrors(), 0u);
    const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  }

  terravox_test::RecordingAudio audio;
  terravox_test::GameWorld world;
  std::unique_ptr<engine::WebGLRenderer> renderer;
  std::shared_ptr<engine::Scene> scene = std::make_shared<engine::Scene>();
  std::shared_ptr<engine::PerspectiveCamera> camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 1000);
};

TEST_F(WeatherGLTest, FogAtLevelZeroDrawsTheSamePixelsAsNoFog) {
  const Image clear = draw();
  ASSERT_TRUE(terravox_test::pixelNear(clear, kSize / 2, kSize / 2, {255, 0, 0, 255}, 0));

  world.scriptRandoms(std::vector<double>(100, 0.5));
  Weather::init(nullptr);
  Weather::setFog(0);
  ASSERT_NE(scene->fog, nullptr);
  const Image levelZero = draw();
  EXPECT_EQ(levelZero.rgba, clear.rgba);
  terravox_test::writePngOnFailure(levelZero, "level-zero", &clear);

  // The same wall in fog of level 0.3, whose far end is 32 units away, takes the fog's colour: the test can see fog.
  Weather::changeFog(0.3);
  scene->fog->color->setRGB(0, 1, 0);
  EXPECT_TRUE(terravox_test::pixelNear(draw(), kSize / 2, kSize / 2, {0, 255, 0, 255}, 1));
}

}  // namespace
}  // namespace terravox
