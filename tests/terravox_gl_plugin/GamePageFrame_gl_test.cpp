// The game page's frame on the headless plug-in: the renderer draws into its multisampled target on the plug-in's
// gl object, the target is resolved into its texture, and that texture's name goes to "updateTexture".
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "PluginChannel.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace terravox_gl_plugin {
namespace {

using namespace terravox::engine;
using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::PluginChannel;

class GamePageFrameTest : public ::testing::Test {
 protected:
  void TearDown() override {
    renderer.reset();
    if (plugin.textureId) channel.dispose(*plugin.textureId);
  }

  PluginChannel channel;
  terravox_gl::TerravoxGlPlugin plugin;
  std::unique_ptr<WebGLRenderer> renderer;
};

TEST_F(GamePageFrameTest, AFrameOfTheMultisampledTargetReachesTheSharedTexture) {
  // A 720 x 450 view at pixel ratio 2: the shared texture and the page's target are 1440 x 900.
  ASSERT_EQ(channel.start(plugin, PluginChannel::pageOptions(720, 450, 2.0, "headless")), "");
  auto gl = plugin.gl();
  renderer = std::make_unique<WebGLRenderer>(
      *gl, platform::ValueMap{{"width", 720}, {"height", 450}, {"antialias", true}, {"canvas", nullptr}});
  renderer->setPixelRatio(2);
  renderer->setSize(720, 450);
  renderer->shadowMap.enabled = true;
  auto target = std::make_shared<WebGLMultisampleRenderTarget>(1440, 900);
  renderer->setRenderTarget(target);
  const uint32_t texture = renderer->getRenderTargetGLTexture(*target);

  auto scene = std::make_shared<Scene>();
  scene->background = std::make_shared<Color>(0.5, 0.6, 0.7);
  auto material = std::make_shared<MeshBasicMaterial>();
  material->color->setRGB(1, 0, 0);
  scene->add(std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(1, 1), material));
  auto camera = std::make_shared<PerspectiveCamera>(50, 1.6, 0.1, 100);
  camera->position.set(0, 0, 2);

  // Two frames, as the page draws them: the second must replace the first in the shared texture.
  for (const double green : {1.0, 0.0}) {
    SCOPED_TRACE(green);
    material->color->setRGB(1, green, 0);
    renderer->render(scene, camera);
    gl->flush();
    EXPECT_TRUE(channel.show(plugin, texture).isNull());

    Image shared;
    shared.rgba = channel.readTexture(*plugin.textureId, shared.width, shared.height);
    ASSERT_EQ(shared.width, 1440);
    ASSERT_EQ(shared.height, 900);
    terravox_test::writePngOnFailure(shared, green > 0 ? "first" : "second");
    const uint8_t greenByte = green > 0 ? 255 : 0;
    EXPECT_TRUE(pixelNear(shared, 720, 450, {255, greenByte, 0, 255}, 1));
    for (const auto& [x, y] : {std::pair{0, 0}, {1439, 0}, {0, 899}, {1439, 899}}) {
      EXPECT_TRUE(pixelNear(shared, x, y, {128, 153, 179, 255}, 1));
    }
  }
  EXPECT_EQ(gl->getError(), 0);
}

}  // namespace
}  // namespace terravox_gl_plugin
