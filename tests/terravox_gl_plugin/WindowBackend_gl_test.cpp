#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PluginChannel.h"
#include "XvfbServer.h"

namespace terravox_gl_plugin {
namespace {

using platform::Value;
using platform::ValueMap;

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

}  // namespace
}  // namespace terravox_gl_plugin
