#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "PluginChannel.h"
#include "TestRenderTarget.h"
#include "support/Image.h"
#include "support/XvfbServer.h"

// Xlib's macros (None, Bool, Status) clash with names in the headers above, so it comes last.
#include "support/WindowScreenshot.h"

namespace terravox_gl_plugin {
namespace {

using platform::Value;
using platform::ValueMap;
using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::PluginChannel;
using terravox_test::Rgba;
using terravox_test::TestRenderTarget;
using terravox_test::XvfbServer;

// The UI shell's stand-in: reads the window's framebuffer as the plug-in left it, then draws a white 8 x 8
// marker into its lower-left corner, as a heads-up display would draw over the frame.
struct OverlayProbe {
  terravox_gl::OpenGLContextDesktop* gl = nullptr;
  int width = 0;
  int height = 0;
  int calls = 0;
  Image frame;

  static void draw(void* userData) {
    auto* probe = static_cast<OverlayProbe*>(userData);
    ++probe->calls;
    probe->frame = terravox_test::readPixels(0, 0, 0, probe->width, probe->height);
    auto& gl = *probe->gl;
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 0, 8, 8);
    gl.clearColor(1.0, 1.0, 1.0, 1.0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.disable(gl.SCISSOR_TEST);
  }
};

// The window back end on a private X server. The plug-in's window and context are released before the server
// stops, since losing the display under an open X connection would end the process.
class WindowBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new XvfbServer();
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  static void TearDownTestSuite() {
    PluginChannel().shutdown();
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    if (!server->available()) GTEST_SKIP() << "The window back end needs an X server: " << server->reason();
  }
  void TearDown() override { plugin.shutdown(); }

  static inline XvfbServer* server = nullptr;
  PluginChannel plugin;
};

TEST_F(WindowBackendTest, InitializeOpensAWindowOfTheRequestedSize) {
  const int64_t id = plugin.initialize("window", 64, 48, 1.0);
  ASSERT_GE(id, 0) << plugin.lastError;
  auto* window = static_cast<SDL_Window*>(plugin.window());
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);

  const auto egl = plugin.call("getEgl", Value(ValueMap{{"textureId", id}}));
  ASSERT_EQ(egl.error, "");
  EXPECT_EQ(egl.result[4], Value(1));  // window
  EXPECT_EQ(plugin.makeCurrent(egl.result[5].asInt()), kMakeCurrentSucceeded);

  plugin.shutdown();
  EXPECT_EQ(plugin.window(), nullptr);
  EXPECT_EQ(plugin.makeCurrent(egl.result[5].asInt()), 0);
}

TEST_F(WindowBackendTest, TheFrameAppearsInTheWindowWithTheOverlayOverIt) {
  terravox_gl::TerravoxGlPlugin glPlugin;
  ASSERT_EQ(plugin.start(glPlugin, PluginChannel::pageOptions(64, 48, 1.0, "window")), "");
  auto gl = glPlugin.gl();
  TestRenderTarget target(*gl, 64, 48);
  target.clearAndFlush(0.2, 0.4, 0.6);
  const Rgba frameColour{51, 102, 153, 255};

  OverlayProbe probe;
  probe.gl = gl.get();
  probe.width = 64;
  probe.height = 48;
  plugin.setOverlay(&OverlayProbe::draw, &probe);
  EXPECT_NO_THROW(plugin.show(glPlugin, target.texture()));
  plugin.setOverlay(nullptr, nullptr);

  // The window's framebuffer held the frame when the overlay was called, before the present.
  ASSERT_EQ(probe.calls, 1);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{32, 24}}) {
    EXPECT_TRUE(pixelNear(probe.frame, x, y, frameColour, 1));
  }
  terravox_test::writePngOnFailure(probe.frame, "window-framebuffer");

  // After the present the X server shows the frame, with the overlay's marker in the lower-left corner.
  const auto screen = terravox_test::windowOnScreen(static_cast<SDL_Window*>(plugin.window()));
  ASSERT_TRUE(screen.has_value()) << "the window's contents could not be read from the X server";
  EXPECT_TRUE(pixelNear(*screen, 32, 23, frameColour, 1));
  EXPECT_TRUE(pixelNear(*screen, 63, 47, frameColour, 1));
  EXPECT_TRUE(pixelNear(*screen, 2, 2, {255, 255, 255, 255}));
  EXPECT_TRUE(pixelNear(*screen, 10, 2, frameColour, 1));
  terravox_test::writePngOnFailure(*screen, "window-on-screen");
  EXPECT_EQ(gl->getError(), 0);
}

}  // namespace
}  // namespace terravox_gl_plugin
