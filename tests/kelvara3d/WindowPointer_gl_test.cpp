// The pointer in the game's real window on a private X server, driven by xdotool as a user would drive it: the UI
// must follow where the pointer is from the window's own events (hover, tooltip, the press), and the view's tap
// test must measure a press by the times the X server gave its events, however the frames fall.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara3d/Startup.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/ui/Page.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WindowShell.h"
#include "support/Image.h"
#include "support/XvfbServer.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/TouchTrigger.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"

// Xlib's macros clash with names in the headers above, so it comes last (and the file compiles alone).
#include "support/WindowScreenshot.h"

namespace kelvara3d {
namespace {

using terravox_test::pixelNear;
using terravox_test::xdotool;
using terravox_test::Xdotool;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The button's colours on screen: black, 0x303030 while the pointer is over it.
constexpr terravox_test::Rgba kButton{0, 0, 0, 255};
constexpr terravox_test::Rgba kButtonHovered{48, 48, 48, 255};
constexpr char kTooltip[] = "Change how the game plays";

// The game page's state with one button over the view and a box in the middle of the view that can be tapped; no
// town is started.
class PointerState : public StateKelvara3D {
 public:
  void _build(platform::ui::UiShell&) override {
    ImGui::SetNextWindowPos(ImVec2(100, 10));
    ImGui::Begin("##controls", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    if (platform::ui::Widgets::button("Settings", {}, kTooltip)) ++clicks;
    ImGui::End();
  }
  platform::Future<void> initPage() override { co_return; }
  int clicks = 0;
};

class BlankPage : public platform::ui::Page {
 public:
  void build(platform::ui::UiShell&) override {}
};

class PointerPage : public platform::ui::Page {
 public:
  void build(platform::ui::UiShell& shell) override { state->build(shell); }
  void popped() override { state->dispose(); }
  std::shared_ptr<PointerState> state = std::make_shared<PointerState>();
};

// The X window of an SDL window, as xdotool names it; empty when SDL cannot tell.
std::string xWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) ? std::to_string(info.info.x11.window) : std::string();
}

// Whether the view's tap test ran: it says how many rays it casts.
bool tapTested(const platform::Console::Capture& console) {
  for (const std::string& line : console.lines()) {
    if (line.rfind("numpoints", 0) == 0) return true;
  }
  return false;
}

class WindowPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.available()) GTEST_SKIP() << xvfb.reason();
    terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
    const platform::ui::PluginHooks hooks = loadPluginHooks();
    window = std::make_unique<platform::ui::WindowShell>(hooks);
    shell = &window->open(kWidth, kHeight);
    sdlWindow = static_cast<SDL_Window*>(hooks.window());
    xWindow = xWindowOf(sdlWindow);
    ASSERT_FALSE(xWindow.empty()) << SDL_GetError();

    // A box 3 m ahead of the camera fills the middle of the view.
    auto& state = *page->state;
    state.width = kWidth;
    state.height = kHeight;
    state.camera = std::make_shared<terravox::engine::PerspectiveCamera>(60, double(kWidth) / kHeight, 0.04, 4000);
    terravox::Camera::init(state.camera, kWidth, kHeight);
    state.scene = std::make_shared<terravox::engine::Scene>();
    auto box = std::make_shared<terravox::engine::Mesh>(std::make_shared<terravox::engine::BoxGeometry>(1, 1, 1),
                                                        std::make_shared<terravox::engine::MeshBasicMaterial>());
    box->position.set(0, 0, -3);
    state.scene->add(box);
    state.scene->add(state.camera);
    state.scene->updateMatrixWorld();
    terravox::BaseObject::setTouchTrigger(*box);
    terravox::BaseObject::getTouchTrigger(*box)->addEventListener("trigger",
                                                                  [this](terravox::engine::Event&) { ++taps; });

    // Over a root page, as the game's pages lie over its splash page, so it can be popped again.
    shell->navigator().push(std::make_shared<BlankPage>());
    shell->navigator().push(page);
    pushed = true;
    ASSERT_TRUE(framesUntil([&] {
      return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0 && StateKelvara3D::_globalKey().currentState();
    }));
    state.addViewHandlers(*StateKelvara3D::_globalKey().currentState());
    // Xvfb runs no window manager, so the test hands the window the keyboard focus itself.
    ASSERT_EQ(xdotool({"windowfocus", "--sync", xWindow}), 0) << "xdotool failed (scripts/deps installs it)";
    ASSERT_TRUE(framesUntil([&] { return find("Settings").has_value(); }));
    const auto button = *find("Settings");
    buttonX = static_cast<int>(button.box.left + button.box.width / 2);
    buttonY = static_cast<int>(button.box.top + button.box.height / 2);
    buttonCornerX = static_cast<int>(button.box.left) + 3;
    buttonCornerY = static_cast<int>(button.box.top) + 3;
  }

  void TearDown() override {
    if (pushed) {
      shell->navigator().pop();
      window->tick();
      loop.runUntilIdle();
    }
    window.reset();
    terravox::Camera::reset();
    terravox::BaseObject::reset();
  }

  std::optional<platform::ui::WidgetRecord> find(const std::string& label) const {
    for (const auto& record : shell->widgets()) {
      if (record.label == label) return record;
    }
    return std::nullopt;
  }

  // Runs the window's frames until `done` holds; the limit only stops a broken run.
  bool framesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      loop.runUntilIdle();
      window->tick();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
  }

  // Waits, building no frame, until SDL has read an event of that type (one that `wanted` accepts) from the X
  // server, so the next frame handles it with everything before it.
  bool queuedWithoutFrames(uint32_t type, const std::function<bool(const SDL_Event&)>& wanted = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      SDL_PumpEvents();
      SDL_Event events[64];
      const int queued = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, type, type);
      for (int i = 0; i < queued; ++i) {
        if (!wanted || wanted(events[i])) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
  }

  // Whether the last frame drew the button's tooltip, and the window shows the button hovered.
  bool tooltipShown() const {
    ImGui::SetCurrentContext(shell->imguiContext());
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    return tooltip != nullptr && tooltip->Active;
  }
  bool buttonShows(const terravox_test::Rgba& colour) const {
    const auto screen = terravox_test::windowOnScreen(sdlWindow);
    return screen && pixelNear(*screen, buttonCornerX, kHeight - 1 - buttonCornerY, colour, 2);
  }
  bool showsHovered() { return tooltipShown() && buttonShows(kButtonHovered); }
  bool showsAtRest() { return !tooltipShown() && buttonShows(kButton); }

  std::vector<std::string> moveTo(int x, int y) {
    return {"mousemove", "--window", xWindow, std::to_string(x), std::to_string(y)};
  }
  static std::vector<std::string> press(int milliseconds) {
    return {"mousedown", "1", "sleep", std::to_string(milliseconds / 1000.0), "mouseup", "1"};
  }
  static std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }

  terravox_test::XvfbServer xvfb{"1024x768x24"};
  platform::EventLoop loop;
  std::unique_ptr<platform::ui::WindowShell> window;
  platform::ui::UiShell* shell = nullptr;
  SDL_Window* sdlWindow = nullptr;
  std::string xWindow;
  std::shared_ptr<PointerPage> page = std::make_shared<PointerPage>();
  bool pushed = false;
  int taps = 0;
  int buttonX = 0;
  int buttonY = 0;
  int buttonCornerX = 0;
  int buttonCornerY = 0;
  // Away from the button and the box.
  const int awayX = 30;
  const int awayY = 260;
};

TEST_F(WindowPointerTest, HoverTooltipAndPressFollowThePointersOwnEvents) {
  struct Case {
    const char* what;
    bool moveInEarlierFrame;
    int pressMilliseconds;
  };
  for (const Case& c : {Case{"moved in an earlier frame, 300 ms press", true, 300},
                        Case{"moved in an earlier frame, 700 ms press", true, 700},
                        Case{"moved in the frame of the press, 300 ms press", false, 300},
                        Case{"moved in the frame of the press, 700 ms press", false, 700}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(xdotool(moveTo(awayX, awayY)), 0);
    ASSERT_TRUE(framesUntil([&] { return showsAtRest(); }));
    page->state->clicks = 0;
    platform::Console::Capture console;
    std::unique_ptr<Xdotool> run;
    if (c.moveInEarlierFrame) {
      // Resting on the button shows its tooltip and hovered colour, without any press.
      ASSERT_EQ(xdotool(moveTo(buttonX, buttonY)), 0);
      EXPECT_TRUE(framesUntil([&] { return showsHovered(); })) << "no hover after a move onto the button";
      run = std::make_unique<Xdotool>(press(c.pressMilliseconds));
    } else {
      run = std::make_unique<Xdotool>(joined(moveTo(buttonX, buttonY), press(c.pressMilliseconds)));
      ASSERT_TRUE(queuedWithoutFrames(SDL_MOUSEBUTTONDOWN));
    }
    ASSERT_TRUE(run->started());
    // The press acts on the button under the pointer, once, and never reaches the view's tap test.
    ASSERT_TRUE(framesUntil([&] { return run->exited() && page->state->clicks > 0; })) << "the press did nothing";
    EXPECT_EQ(run->status(), 0);
    EXPECT_EQ(page->state->clicks, 1);
    EXPECT_FALSE(tapTested(console)) << console.text();
    EXPECT_TRUE(framesUntil([&] { return showsHovered(); }));

    // Moved away, the tooltip and the hovered colour go.
    ASSERT_EQ(xdotool(moveTo(awayX, awayY)), 0);
    EXPECT_TRUE(framesUntil([&] { return showsAtRest(); })) << "the hover stayed after the pointer left";
    if (HasFailure()) terravox_test::writePngAlways(*terravox_test::windowOnScreen(sdlWindow), "pointer");
  }
}

// A player clicking a button of the game's window while another window has the focus means that click: the
// game's window lets the press that brings it the focus through, where SDL's X11 driver would drop a press within
// 10 ms of the focus as the click that only focused the window.
TEST_F(WindowPointerTest, AClickThatBringsTheWindowTheFocusPressesTheButtonUnderIt) {
  ASSERT_EQ(xdotool(moveTo(awayX, awayY)), 0);
  // Another program's window, away from the game's, takes the focus.
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> other(SDL_CreateWindow("other", 0, 0, 32, 32, SDL_WINDOW_SHOWN),
                                                           SDL_DestroyWindow);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  ASSERT_EQ(xdotool({"windowfocus", "--sync", xWindowOf(other.get())}), 0);
  ASSERT_TRUE(framesUntil([&] { return SDL_GetKeyboardFocus() == other.get(); })) << "the other window has no focus";
  page->state->clicks = 0;

  // The focus and the click reach SDL together: no frame takes events while xdotool gives them. A move by a pixel
  // after the click, still over the button, marks the end of what it gave.
  ASSERT_EQ(xdotool(joined(joined(moveTo(buttonX, buttonY), {"windowfocus", xWindow, "click", "1"}),
                           moveTo(buttonX + 1, buttonY))),
            0);
  const uint32_t gameId = SDL_GetWindowID(sdlWindow);
  ASSERT_TRUE(queuedWithoutFrames(SDL_MOUSEMOTION, [&](const SDL_Event& event) {
    return event.motion.windowID == gameId && event.motion.x == buttonX + 1 && event.motion.y == buttonY;
  }));
  EXPECT_TRUE(framesUntil([&] { return page->state->clicks > 0; })) << "the click that brought the focus was dropped";
  EXPECT_EQ(page->state->clicks, 1);
  EXPECT_EQ(SDL_GetKeyboardFocus(), sdlWindow);
}

TEST_F(WindowPointerTest, APressOnTheViewIsATapByTheTimesOfItsEvents) {
  struct Case {
    const char* what;
    int pressMilliseconds;
    // Whether the frames wait for the release, so the press and its release are handled in one frame.
    bool oneFrame;
    int taps;
  };
  for (const Case& c :
       {Case{"a 50 ms press, frames running", 50, false, 0}, Case{"a 300 ms press, frames running", 300, false, 1},
        Case{"a 50 ms press, down and up in one frame", 50, true, 0},
        Case{"a 300 ms press, down and up in one frame", 300, true, 1}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(xdotool(moveTo(kWidth / 2, kHeight / 2)), 0);
    ASSERT_TRUE(framesUntil([] { return true; }));
    taps = 0;
    platform::Console::Capture console;
    Xdotool run(press(c.pressMilliseconds));
    ASSERT_TRUE(run.started());
    if (c.oneFrame) {
      ASSERT_TRUE(queuedWithoutFrames(SDL_MOUSEBUTTONUP));
    }
    // The tap test runs at the release and says how many rays it cast.
    ASSERT_TRUE(framesUntil([&] { return run.exited() && tapTested(console); })) << "no release reached the view";
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(page->state->clicks, 0);
  }
}

}  // namespace
}  // namespace kelvara3d
