#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PluginChannel.h"
#include "TestRenderTarget.h"
#include "support/Image.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace terravox_gl_plugin {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::PluginChannel;
using terravox_test::TestRenderTarget;

// The whole road of a frame on the headless back end, as the game page drives it: start-up through the
// plug-in object, drawing through its gl object, then "updateTexture".
class TerravoxGlPluginHeadlessTest : public ::testing::Test {
 protected:
  // The back end and its context stay up for the next test (making a context is slow); only the texture goes.
  void TearDown() override {
    if (plugin.textureId) channel.dispose(*plugin.textureId);
  }

  // The shared texture as the plug-in holds it.
  Image sharedTexture() {
    Image image;
    image.rgba = channel.readTexture(*plugin.textureId, image.width, image.height);
    return image;
  }

  PluginChannel channel;
  terravox_gl::TerravoxGlPlugin plugin;
};

TEST_F(TerravoxGlPluginHeadlessTest, AFrameDrawnThroughTheGlObjectReachesTheSharedTexture) {
  // A 40 x 30 view at pixel ratio 1.5: the render target and the shared texture are 60 x 45.
  ASSERT_EQ(channel.start(plugin, PluginChannel::pageOptions(40, 30, 1.5, "headless")), "");
  auto gl = plugin.gl();
  EXPECT_EQ(plugin.gl(), gl);

  TestRenderTarget target(*gl, 60, 45);
  target.clearAndFlush(0.2, 0.4, 0.6);
  EXPECT_TRUE(channel.show(plugin, target.texture()).isNull());

  const Image shared = sharedTexture();
  ASSERT_EQ(shared.width, 60);
  ASSERT_EQ(shared.height, 45);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{59, 44}, std::pair{30, 22}}) {
    EXPECT_TRUE(pixelNear(shared, x, y, {51, 102, 153, 255}, 1));
  }
  terravox_test::writePngOnFailure(shared, "shared");
  EXPECT_EQ(gl->getError(), 0);

  auto disposed = plugin.dispose();
  channel.loop().runUntilIdle();
  EXPECT_NO_THROW(disposed.get());
  EXPECT_TRUE(sharedTexture().rgba.empty());
}

TEST_F(TerravoxGlPluginHeadlessTest, UpdatingTheTextureLeavesThePagesGlStateAsItWas) {
  ASSERT_EQ(channel.start(plugin, PluginChannel::pageOptions(16, 16, 1.0, "headless")), "");
  auto gl = plugin.gl();
  TestRenderTarget target(*gl, 16, 16);
  target.clearAndFlush(0.0, 0.0, 1.0);
  gl->enable(gl->SCISSOR_TEST);
  gl->scissor(0, 0, 4, 4);
  channel.show(plugin, target.texture());

  // Without rebinding anything, the page's next clear still lands in its own framebuffer and still obeys its
  // scissor; the shared texture keeps the frame it was given.
  gl->clearColor(1.0, 0.0, 0.0, 1.0);
  gl->clear(gl->COLOR_BUFFER_BIT);
  gl->disable(gl->SCISSOR_TEST);
  const Image page = terravox_test::readPixels(target.framebuffer(), 0, 0, 16, 16);
  EXPECT_TRUE(pixelNear(page, 1, 1, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(page, 8, 8, {0, 0, 255, 255}));
  const Image shared = sharedTexture();
  EXPECT_TRUE(pixelNear(shared, 1, 1, {0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(shared, 8, 8, {0, 0, 255, 255}));
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(TerravoxGlPluginHeadlessTest, ASourceOfAnotherSizeIsScaledOntoTheWholeSharedTexture) {
  ASSERT_EQ(channel.start(plugin, PluginChannel::pageOptions(8, 8, 1.0, "headless")), "");
  auto gl = plugin.gl();
  TestRenderTarget target(*gl, 32, 32);
  target.clearAndFlush(1.0, 1.0, 0.0);
  channel.show(plugin, target.texture());
  const Image shared = sharedTexture();
  ASSERT_EQ(shared.width, 8);
  EXPECT_TRUE(pixelNear(shared, 0, 0, {255, 255, 0, 255}));
  EXPECT_TRUE(pixelNear(shared, 7, 7, {255, 255, 0, 255}));
}

}  // namespace
}  // namespace terravox_gl_plugin
