// The game page on the real GL plug-in: the renderer set-up on the headless back end, the UI overlay leaving the
// renderer's cached GL state intact, and the window of the game on a private X server.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/MyApp.h"
#include "kelvara3d/Startup.h"
#include "platform/EventLoop.h"
#include "platform/NativeLibrary.h"
#include "platform/ui/Page.h"
#include "platform/ui/SdlWindowManager.h"
#include "platform/ui/UiOverlay.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WindowShell.h"
#include "support/Image.h"
#include "support/RunLoop.h"
#include "support/SdlEvents.h"
#include "support/UiDriver.h"
#include "support/XvfbServer.h"
#include "terravox/Camera.h"
#include "terravox/System.h"
#include "terravox/You.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"
#include "terravox_gl_plugin/PluginExports.h"

// Xlib's macros clash with names in the headers above, so it comes last.
#include "support/WindowScreenshot.h"

// The system's GL library, which answers for the context current on the thread: the test asks it directly.
extern "C" unsigned char glIsTexture(unsigned int texture);

namespace kelvara3d {
namespace {

// The whole town starts and draws in software under the sanitizers, a frame taking seconds on a busy machine: the
// wait for its first frames is only a guard against a hang.
constexpr std::chrono::seconds kWorldStartLimit{600};

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::windowOnScreen;

constexpr double kBackground[3] = {0.2, 0.4, 0.6};

// The page state with a world of one coloured background and a red square in front of the camera.
class SmallWorldState : public StateKelvara3D {
 public:
  platform::Future<void> initPage() override {
    scene = std::make_shared<terravox::engine::Scene>();
    scene->background = std::make_shared<terravox::engine::Color>(kBackground[0], kBackground[1], kBackground[2]);
    auto material = std::make_shared<terravox::engine::MeshBasicMaterial>();
    material->color->setRGB(1, 0, 0);
    auto square =
        std::make_shared<terravox::engine::Mesh>(std::make_shared<terravox::engine::PlaneGeometry>(1, 1), material);
    square->position.set(0, 0, -3);
    scene->add(square);
    camera = std::make_shared<terravox::engine::PerspectiveCamera>(60, width / height, 0.04, 4000);
    terravox::Camera::init(camera, width, height);
    clock = std::make_shared<terravox::engine::Clock>([] { return terravox::System::currentMilliseconds(); });
    loaded = true;
    animate();
    co_return;
  }
};

class SmallWorldPage : public platform::ui::Page {
 public:
  void build(platform::ui::UiShell& shell) override { state->build(shell); }
  void popped() override { state->dispose(); }
  std::shared_ptr<SmallWorldState> state = std::make_shared<SmallWorldState>();
};

// The shared texture as the plug-in holds it, rows bottom first.
Image sharedTexture(int64_t textureId) {
  const auto library = platform::NativeLibrary::openBesideExecutable(terravox_gl_plugin::kLibraryName);
  auto read =
      reinterpret_cast<terravox_gl_plugin::ReadTextureFunction>(library.lookup(terravox_gl_plugin::kReadTextureSymbol));
  Image image;
  read(textureId, nullptr, 0, &image.width, &image.height);
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  read(textureId, image.rgba.data(), static_cast<int64_t>(image.rgba.size()), &image.width, &image.height);
  return image;
}

class GamePageHeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
    hooks = loadPluginHooks();
    char error[256] = {0};
    ASSERT_EQ(hooks.start("headless", 16, 16, error, sizeof error), 1) << error;
  }
  void TearDown() override {
    hooks.shutdown();
    terravox::Camera::reset();
  }

  // Builds the page and runs the virtual time on until its world is loaded.
  void startPage(terravox_test::UiDriver& driver, SmallWorldPage& page) {
    driver.frames();
    loop.runUntilIdle();
    loop.advance(std::chrono::milliseconds(100));
    loop.advance(std::chrono::seconds(1));
    loop.runUntilIdle();
    ASSERT_TRUE(page.state->loaded);
  }

  platform::EventLoop loop{platform::EventLoop::ClockKind::Virtual};
  platform::ui::PluginHooks hooks;
};

TEST_F(GamePageHeadlessTest, TheRendererKeepsTheLogicalSizeWhileItsTargetHasThePhysicalOneTruncated) {
  struct Case {
    double width;
    double height;
    int targetWidth;
    int targetHeight;
  };
  // The target truncates the physical size of the view as measured; the plug-in's texture that of the truncated
  // logical size it was sent.
  for (const Case& c : {Case{1000, 600, 1500, 900}, Case{1000.7, 600.2, 1501, 900}}) {
    SCOPED_TRACE(c.width);
    terravox_test::UiDriver driver(c.width, c.height, 1.5);
    auto page = std::make_shared<SmallWorldPage>();
    driver.shell.navigator().push(page);
    startPage(driver, *page);
    const auto& state = *page->state;
    ASSERT_NE(state.renderer, nullptr);
    ASSERT_NE(state.renderTarget, nullptr);
    EXPECT_EQ(state.renderTarget->width, c.targetWidth);
    EXPECT_EQ(state.renderTarget->height, c.targetHeight);
    EXPECT_EQ(state.renderTarget->samples, 4);
    EXPECT_EQ(state.renderTarget->texture->format, 1023);
    EXPECT_EQ(state.renderer->getPixelRatio(), 1.5);
    EXPECT_EQ(state.renderer->width(), c.width);
    EXPECT_EQ(state.renderer->height(), c.height);
    EXPECT_NE(state.renderTextureId, 0);
    const Image shown = sharedTexture(*state.glRender->textureId);
    EXPECT_EQ(shown.width, 1500);
    EXPECT_EQ(shown.height, 900);
    page->state->dispose();
    loop.runUntilIdle();
  }
}

TEST_F(GamePageHeadlessTest, DrawingTheUiBetweenTwoRendersLeavesTheRenderedPixelsUnchanged) {
  terravox_test::UiDriver driver(160, 100, 1);
  auto page = std::make_shared<SmallWorldPage>();
  driver.shell.navigator().push(page);
  startPage(driver, *page);
  auto& state = *page->state;
  const int64_t textureId = *state.glRender->textureId;
  state.render();
  loop.runUntilIdle();
  const Image before = sharedTexture(textureId);

  // A frame of the UI with text and a button, drawn with ImGui's GL back end in the renderer's context.
  state.loaded = false;
  driver.frames(2);
  platform::ui::UiOverlay overlay;
  overlay.draw(driver.shell);
  state.render();
  loop.runUntilIdle();
  const Image after = sharedTexture(textureId);
  overlay.shutdown(driver.shell);

  ASSERT_EQ(before.rgba.size(), after.rgba.size());
  EXPECT_TRUE(before.rgba == after.rgba);
  terravox_test::writePngOnFailure(after, "after");
  EXPECT_TRUE(pixelNear(before, 80, 50, {255, 0, 0, 255}, 1));
  EXPECT_TRUE(pixelNear(before, 2, 2, {51, 102, 153, 255}, 1));
  EXPECT_EQ(state.glRender->gl()->getError(), 0);
  page->state->dispose();
  loop.runUntilIdle();
}

// The UI's pictures are textures of the context the overlay draws in: its shutdown deletes them there, and the next
// draw uploads them again.
TEST_F(GamePageHeadlessTest, ShuttingTheOverlayDownDeletesThePicturesTexturesInItsContext) {
  terravox_test::UiDriver driver(160, 100, 1);
  auto page = std::make_shared<SmallWorldPage>();
  driver.shell.navigator().push(page);
  startPage(driver, *page);
  // The loading picture.
  page->state->loaded = false;
  platform::ui::UiOverlay overlay;
  // A frame drawn: the GL names its draw data holds for pictures.
  const auto drawnPictures = [&] {
    driver.frames();
    overlay.draw(driver.shell);
    std::vector<unsigned> names;
    const ImDrawData* data = driver.shell.drawData();
    const ImTextureID font = ImGui::GetIO().Fonts->TexID;
    for (int list = 0; data != nullptr && list < data->CmdListsCount; ++list) {
      for (const ImDrawCmd& command : data->CmdLists[list]->CmdBuffer) {
        if (command.TextureId == font || command.TextureId == nullptr) continue;
        names.push_back(static_cast<unsigned>(reinterpret_cast<intptr_t>(command.TextureId)));
      }
    }
    return names;
  };
  for (const char* round : {"first draw", "drawn again after the shutdown"}) {
    SCOPED_TRACE(round);
    const std::vector<unsigned> names = drawnPictures();
    ASSERT_FALSE(names.empty()) << "no picture drawn";
    for (const unsigned name : names) EXPECT_TRUE(glIsTexture(name)) << name;
    overlay.shutdown(driver.shell);
    for (const unsigned name : names) EXPECT_FALSE(glIsTexture(name)) << name;
  }
  page->state->dispose();
  loop.runUntilIdle();
}

// The plug-in registered with the platform channel and its hooks loaded, as the game's start does.
platform::ui::PluginHooks registeredPluginHooks() {
  terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
  return loadPluginHooks();
}

// The game's window opened and started as the game's `main` does, with its ticks on `loop`. Made on a private X
// screen that is already up; on leaving, the ticks stop and the window closes.
struct GameWindow {
  GameWindow() : shell(window.open(windowWidth, windowHeight)) { main(shell, windowManager, app); }
  ~GameWindow() {
    loop.cancelTimer(ticks);
    terravox::Camera::reset();
    window.tick();
    loop.runUntilIdle();
  }

  // Runs the loop until the start-up has titled the window and moved it to `x`, `y`; the title comes with the
  // game's size and place asked for.
  bool titledAt(int x, int y) {
    return terravox_test::runLoopUntil(loop, [&] {
      SDL_GetWindowPosition(sdlWindow, &placedX, &placedY);
      return std::string(SDL_GetWindowTitle(sdlWindow)) == "Marenta 1522" && placedX == x && placedY == y;
    });
  }

  std::pair<int, int> size() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    return {width, height};
  }

  platform::EventLoop loop;
  const platform::ui::PluginHooks hooks = registeredPluginHooks();
  std::unique_ptr<MyAppState> app;
  platform::ui::WindowShell window{hooks};
  platform::ui::UiShell& shell;
  SDL_Window* const sdlWindow = static_cast<SDL_Window*>(hooks.window());
  platform::ui::SdlWindowManager windowManager{[this] { return static_cast<SDL_Window*>(hooks.window()); }};
  const platform::EventLoop::TimerId ticks =
      loop.startPeriodicTimer(platform::ui::WindowShell::tickInterval, [this] { window.tick(); });
  // Where the window was last seen by `titledAt`.
  int placedX = -1;
  int placedY = -1;
};

TEST(GameWindowTest, TheWindowIsTitledSizedAndCentredAndShowsTheRenderedFrame) {
  terravox_test::XvfbServer xvfb("1920x1080x24");
  if (!xvfb.available()) GTEST_SKIP() << xvfb.reason();
  GameWindow game;
  ASSERT_TRUE(game.titledAt(240, 90)) << SDL_GetWindowTitle(game.sdlWindow);
  EXPECT_EQ(game.size(), std::make_pair(1440, 900));

  ASSERT_TRUE(terravox_test::runLoopUntil(game.loop, [&] { return game.shell.frameCount() > 5; }));
  terravox_test::writePngAlways(*windowOnScreen(game.sdlWindow), "splash");

  // A world whose frame is cleared to a known colour: the view area shows it under the page's controls.
  auto page = std::make_shared<SmallWorldPage>();
  game.shell.navigator().push(page);
  ASSERT_TRUE(
      terravox_test::runLoopUntil(game.loop, [&] { return page->state->loaded && page->state->frameCount > 3; }));
  const auto shot = windowOnScreen(game.sdlWindow);
  ASSERT_TRUE(shot.has_value());
  terravox_test::writePngAlways(*shot, "window");
  // Near the lower-left corner of the view, away from the square.
  EXPECT_TRUE(pixelNear(*shot, 40, 40, {51, 102, 153, 255}, 2));
  EXPECT_TRUE(pixelNear(*shot, 720, 450, {255, 0, 0, 255}, 2));
  game.shell.navigator().pop();
}

// The window fits the screen it opens on: 1440 x 900 where the screen holds it, else the largest window of the
// same proportions, centred. A window wider than its screen would hide its right part, with "Exit game" and "Info",
// and a window manager lets no one shrink it. The game page takes the window's size for its view and its top bar.
TEST(GameWindowTest, TheWindowFitsTheScreenItOpensOnAndTheTopBarLiesInsideIt) {
  struct Case {
    const char* screen;
    int screenWidth;
    int screenHeight;
    int width;
    int height;
  };
  for (const Case& c : {Case{"1024x768x24", 1024, 768, 1024, 640}, Case{"1366x768x24", 1366, 768, 1228, 768},
                        Case{"1920x1200x24", 1920, 1200, 1440, 900}}) {
    SCOPED_TRACE(c.screen);
    terravox_test::XvfbServer xvfb(c.screen);
    if (!xvfb.available()) GTEST_SKIP() << xvfb.reason();
    GameWindow game;
    EXPECT_TRUE(game.titledAt((c.screenWidth - c.width) / 2, (c.screenHeight - c.height) / 2))
        << "the window lies at " << game.placedX << ", " << game.placedY;
    const auto [width, height] = game.size();
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_GE(game.placedX, 0);
    EXPECT_GE(game.placedY, 0);
    EXPECT_LE(game.placedX + width, c.screenWidth);
    EXPECT_LE(game.placedY + height, c.screenHeight);

    auto page = std::make_shared<SmallWorldPage>();
    game.shell.navigator().push(page);
    ASSERT_TRUE(
        terravox_test::runLoopUntil(game.loop, [&] { return page->state->loaded && page->state->frameCount > 3; }));
    EXPECT_EQ(page->state->width, c.width);
    EXPECT_EQ(page->state->height, c.height);
    for (const char* control : {"Exit game", "Info"}) {
      SCOPED_TRACE(control);
      const auto& widgets = game.shell.widgets();
      const auto found = std::find_if(widgets.begin(), widgets.end(), [&](const platform::ui::WidgetRecord& record) {
        return record.label == control || record.tooltip == control;
      });
      ASSERT_NE(found, widgets.end());
      EXPECT_GE(found->box.left, 0);
      EXPECT_GE(found->box.top, 0);
      EXPECT_LE(found->box.left + found->box.width, width);
      EXPECT_LE(found->box.top + found->box.height, height);
    }
    if (::testing::Test::HasFailure()) {
      terravox_test::writePngAlways(*windowOnScreen(game.sdlWindow), "fitted-window");
    }
    game.shell.navigator().pop();
  }
}

// Hands `event` to SDL's queue for the window, as the X server's events arrive.
void pushToWindow(SDL_Event event, SDL_Window* window) {
  const uint32_t id = SDL_GetWindowID(window);
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    event.key.windowID = id;
  } else if (event.type == SDL_MOUSEMOTION) {
    event.motion.windowID = id;
  } else {
    event.button.windowID = id;
  }
  SDL_PushEvent(&event);
}

TEST(GameWindowTest, BeginShowsTheTerrainAndTheUpArrowWalks) {
  terravox_test::XvfbServer xvfb("1920x1080x24");
  if (!xvfb.available()) GTEST_SKIP() << xvfb.reason();
  GameWindow game;
  // The window in its final place first, so the click lands where the button is.
  ASSERT_TRUE(game.titledAt(240, 90));
  std::optional<platform::ui::WidgetRecord> begin;
  ASSERT_TRUE(terravox_test::runLoopUntil(game.loop, [&] {
    for (const auto& record : game.shell.widgets()) {
      if (record.label == "Begin") begin = record;
    }
    return begin.has_value();
  }));
  // The X server's own pointer: ImGui's SDL back end reads the pointer's place from it.
  const int x = game.placedX + static_cast<int>(begin->box.left + begin->box.width / 2);
  const int y = game.placedY + static_cast<int>(begin->box.top + begin->box.height / 2);
  // ImGui's SDL back end follows the pointer only while the window has the keyboard focus, which no window
  // manager gives here. The click comes right after the focus, and counts all the same.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(game.sdlWindow, &info));
  ASSERT_EQ(terravox_test::xdotool({"windowfocus", "--sync", std::to_string(info.info.x11.window), "mousemove",
                                    std::to_string(x), std::to_string(y), "click", "1"}),
            0);

  StateKelvara3D* state = nullptr;
  ASSERT_TRUE(terravox_test::runLoopUntil(
      game.loop,
      [&] {
        auto* page = dynamic_cast<Kelvara3DPage*>(game.shell.navigator().top());
        state = page != nullptr ? page->state().get() : nullptr;
        return state != nullptr && state->loaded && state->frameCount10 > 2;
      },
      kWorldStartLimit));
  terravox_test::writePngAlways(*windowOnScreen(game.sdlWindow), "terrain");
  const auto start = terravox::You::getWorldPos();
  pushToWindow(terravox_test::keyEvent(true, SDLK_UP), game.sdlWindow);
  EXPECT_TRUE(terravox_test::runLoopUntil(
      game.loop, [&] { return terravox::You::getWorldPos().distanceTo(start) > 0.5; }, kWorldStartLimit));
  pushToWindow(terravox_test::keyEvent(false, SDLK_UP), game.sdlWindow);
  terravox_test::writePngAlways(*windowOnScreen(game.sdlWindow), "walked");
  state->close(true);
}

}  // namespace
}  // namespace kelvara3d
