#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// A player clicking into the game's window while another window has the focus means that click: the press that
// comes with the focus reaches the game like any other. By default SDL's X11 back end drops a press that follows
// the focus within 10 ms, as the click that focused the window.
TEST_F(WindowBackendTest, TheClickThatBringsTheFocusCounts) {
  ASSERT_GE(plugin.initialize("window", 64, 48, 1.0), 0) << plugin.lastError;
  auto* game = static_cast<SDL_Window*>(plugin.window());
  // Another program's window, away from the game's, which has the focus to begin with.
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> other(SDL_CreateWindow("other", 0, 0, 32, 32, SDL_WINDOW_SHOWN),
                                                           SDL_DestroyWindow);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  const auto xWindow = [](SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) ? std::to_string(info.info.x11.window) : std::string();
  };
  const uint32_t gameId = SDL_GetWindowID(game);
  const uint32_t otherId = SDL_GetWindowID(other.get());
  // Takes the windows' events until `done` holds for one; the limit only stops a broken run.
  const auto pumpUntil = [&](const std::function<bool(const SDL_Event&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    SDL_Event event;
    while (std::chrono::steady_clock::now() < deadline) {
      if (SDL_WaitEventTimeout(&event, 100) != 0 && done(event)) return true;
    }
    return false;
  };
  const auto windowEvent = [](const SDL_Event& event, uint32_t id, uint8_t kind) {
    return event.type == SDL_WINDOWEVENT && event.window.windowID == id && event.window.event == kind;
  };
  bool gameShown = false;
  bool otherShown = false;
  ASSERT_TRUE(pumpUntil([&](const SDL_Event& event) {
    gameShown = gameShown || windowEvent(event, gameId, SDL_WINDOWEVENT_EXPOSED);
    otherShown = otherShown || windowEvent(event, otherId, SDL_WINDOWEVENT_EXPOSED);
    return gameShown && otherShown;
  })) << "the windows were never shown";
  ASSERT_EQ(terravox_test::xdotool({"windowfocus", "--sync", xWindow(other.get())}), 0)
      << "xdotool failed (scripts/deps installs it)";
  ASSERT_TRUE(pumpUntil([&](const SDL_Event& event) { return windowEvent(event, otherId, SDL_WINDOWEVENT_FOCUS_GAINED); }))
      << "the other window never got the focus";
  // The focus and the click reach SDL together: nothing is taken from the queue while xdotool gives them. A move
  // after the click marks the end of what it gave (a dropped press takes its release with it).
  const std::string gameWindow = xWindow(game);
  ASSERT_EQ(terravox_test::xdotool({"mousemove", "--window", gameWindow, "20", "20", "windowfocus", gameWindow, "click",
                                    "1", "mousemove", "--window", gameWindow, "30", "30"}),
            0);
  bool focused = false;
  bool pressed = false;
  bool released = false;
  ASSERT_TRUE(pumpUntil([&](const SDL_Event& event) {
    focused = focused || windowEvent(event, gameId, SDL_WINDOWEVENT_FOCUS_GAINED);
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.windowID == gameId) pressed = true;
    if (event.type == SDL_MOUSEBUTTONUP && event.button.windowID == gameId) released = true;
    return event.type == SDL_MOUSEMOTION && event.motion.windowID == gameId && event.motion.x == 30;
  })) << "the move after the click never came";
  EXPECT_TRUE(focused);
  EXPECT_TRUE(pressed) << "the click that brought the focus was dropped";
  EXPECT_TRUE(released);
}

}  // namespace
}  // namespace terravox_gl_plugin
