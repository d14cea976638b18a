// The heads-up display in a real window on a private X server: the map's marker lands where the display computes
// it, the gold count reads over a white view as over a black one, and a picture shows its own pixels in each of two
// windows opened one after the other.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/AssetBundle.h"
#include "platform/EventLoop.h"
#include "platform/NativeLibrary.h"
#include "platform/ui/Page.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/WindowShell.h"
#include "support/Image.h"
#include "support/TempFolder.h"
#include "support/XvfbServer.h"
#include "terravox/Camera.h"
#include "terravox_gl_plugin/PluginExports.h"

// Xlib's macros clash with names in the headers above, so it comes last.
#include "support/WindowScreenshot.h"

namespace kelvara3d {
namespace {

using terravox_test::Image;
using terravox_test::windowOnScreen;

platform::ui::PluginHooks pluginHooks() {
  const auto library = platform::NativeLibrary::openBesideExecutable(terravox_gl_plugin::kLibraryName);
  platform::ui::PluginHooks hooks;
  hooks.start = reinterpret_cast<terravox_gl_plugin::StartFunction>(library.lookup(terravox_gl_plugin::kStartSymbol));
  hooks.window =
      reinterpret_cast<terravox_gl_plugin::WindowFunction>(library.lookup(terravox_gl_plugin::kWindowSymbol));
  hooks.setOverlay =
      reinterpret_cast<terravox_gl_plugin::SetOverlayFunction>(library.lookup(terravox_gl_plugin::kSetOverlaySymbol));
  hooks.presentAgain = reinterpret_cast<terravox_gl_plugin::PresentAgainFunction>(
      library.lookup(terravox_gl_plugin::kPresentAgainSymbol));
  hooks.shutdown =
      reinterpret_cast<terravox_gl_plugin::ShutdownFunction>(library.lookup(terravox_gl_plugin::kShutdownSymbol));
  return hooks;
}

Image solid(int width, int height, terravox_test::Rgba colour) {
  Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
  return image;
}

// A loaded game page in a 640 x 400 window showing a map of `mapWidth` x `mapHeight` in one colour, with a red
// marker 20 x 50 in its middle; gives what the screen shows and the last frame's widgets.
struct MapShot {
  std::optional<Image> shot;
  std::vector<platform::ui::WidgetRecord> widgets;
};

MapShot showMap(int mapWidth, int mapHeight, terravox_test::Rgba colour) {
  terravox_test::TempFolder pack;
  std::filesystem::create_directories(pack.path() / "assets/maps");
  // The UI decodes a picture once per process and path: each map its own name, so no call sees an earlier one's.
  char mapfile[64];
  std::snprintf(mapfile, sizeof mapfile, "assets/maps/map-%dx%d-%02x%02x%02x.png", mapWidth, mapHeight, colour[0],
                colour[1], colour[2]);
  terravox_test::writePng((pack.path() / mapfile).string(), solid(mapWidth, mapHeight, colour));
  terravox_test::writePng((pack.path() / "assets/maps/marker.png").string(), solid(20, 50, {255, 0, 0, 255}));
  platform::AssetBundle::setShared(std::make_shared<platform::AssetBundle>(pack.path()));

  platform::EventLoop loop;
  const platform::ui::PluginHooks hooks = pluginHooks();
  MapShot result;
  {
    platform::ui::WindowShell window(hooks);
    platform::ui::UiShell& shell = window.open(640, 400);
    auto page = std::make_shared<Kelvara3DPage>();
    const auto& state = page->state();
    state->screenSize = std::pair{640.0, 400.0};
    state->width = 640;
    state->height = 400;
    state->loaded = true;
    state->showMap = true;
    state->mapfile = mapfile;
    state->mapwidth = mapWidth;
    state->mapheight = mapHeight;
    state->mapMarkerX = 0.5;
    state->mapMarkerY = 0.5;
    terravox::Camera::turn = 0;
    shell.navigator().push(page);
    for (int i = 0; i < 4; ++i) {
      window.tick();
      hooks.presentAgain();
    }
    result.shot = windowOnScreen(static_cast<SDL_Window*>(hooks.window()));
    result.widgets = shell.widgets();
  }
  platform::AssetBundle::setShared(nullptr);
  return result;
}

TEST(MapMarkerWindowTest, TheMarkerLiesWithinTwoPixelsOfItsComputedPlace) {
  terravox_test::XvfbServer server;
  if (!server.available()) GTEST_SKIP() << "The window needs an X server: " << server.reason();
  setenv("SDL_VIDEODRIVER", "x11", 1);

  // A blue map 200 x 100.
  const std::optional<Image> shot = showMap(200, 100, {0, 0, 255, 255}).shot;
  ASSERT_TRUE(shot);

  // Left = x * mapwidth * H / mapheight - 25, top = y * H - 25, H the window's height.
  const double left = 0.5 * 200 * 400 / 100 - 25;
  const double top = 0.5 * 400 - 25;
  int minX = shot->width;
  int minY = shot->height;
  int maxX = -1;
  int maxY = -1;
  for (int y = 0; y < shot->height; ++y) {
    for (int x = 0; x < shot->width; ++x) {
      const auto pixel = shot->pixel(x, shot->height - 1 - y);
      if (pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
      }
    }
  }
  terravox_test::writePngAlways(*shot, "map-with-marker");
  ASSERT_GE(maxX, 0) << "no marker on the screen";
  EXPECT_NEAR(minX, left, 2);
  EXPECT_NEAR(minY, top, 2);
  EXPECT_NEAR(maxX - minX + 1, 20, 2);
  EXPECT_NEAR(maxY - minY + 1, 50, 2);
  // The map under it is blue.
  const auto map = shot->pixel(static_cast<int>(left) - 10, shot->height - 1 - static_cast<int>(top));
  EXPECT_GT(map[2], 200);
  EXPECT_LT(map[0], 60);
}

// White figures over a white sky vanish: the gold count's figures keep a dark outline, so that over a white view
// and a black one alike its box holds both the bright figures and dark pixels beside them.
TEST(HudTextWindowTest, TheGoldCountReadsOverAWhiteViewAndABlackOne) {
  terravox_test::XvfbServer server;
  if (!server.available()) GTEST_SKIP() << "The window needs an X server: " << server.reason();
  setenv("SDL_VIDEODRIVER", "x11", 1);

  struct Case {
    const char* name;
    terravox_test::Rgba view;
  };
  for (const Case& c : {Case{"white", {255, 255, 255, 255}}, Case{"black", {0, 0, 0, 255}}}) {
    SCOPED_TRACE(c.name);
    // A map of the window's shape covers the whole view in the one colour.
    const MapShot shown = showMap(640, 400, c.view);
    ASSERT_TRUE(shown.shot);
    const Image& shot = *shown.shot;
    const auto gold = std::find_if(shown.widgets.begin(), shown.widgets.end(),
                                   [](const auto& record) { return record.kind == "text" && record.label == "100"; });
    ASSERT_NE(gold, shown.widgets.end());
    int bright = 0;
    int dark = 0;
    int pixels = 0;
    // The box and the pixel round it, short of the window's outermost pixels, where the map's edge is blended
    // with what lies beyond it.
    const int top = std::max(1, static_cast<int>(gold->box.top) - 1);
    const int bottom = std::min(shot.height - 2, static_cast<int>(gold->box.top + gold->box.height));
    const int left = std::max(1, static_cast<int>(gold->box.left) - 1);
    const int right = std::min(shot.width - 2, static_cast<int>(gold->box.left + gold->box.width));
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const auto pixel = shot.pixel(x, shot.height - 1 - y);
        const int low = std::min({pixel[0], pixel[1], pixel[2]});
        const int high = std::max({pixel[0], pixel[1], pixel[2]});
        // The figures' strokes are a pixel wide and smoothed, so few of their pixels reach full white.
        bright += low > 150 ? 1 : 0;
        dark += high < 80 ? 1 : 0;
        ++pixels;
      }
    }
    terravox_test::writePngAlways(shot, std::string("gold-over-") + c.name);
    // The figures "100" at 17 pixels cover a few dozen pixels of the box; the outline as many again.
    EXPECT_GE(bright, pixels / 20) << bright << " bright of " << pixels;
    EXPECT_GE(dark, pixels / 20) << dark << " dark of " << pixels;
  }
}

// A page that covers its window with one picture of the asset bundle, stretched to the window's size.
class PicturePage : public platform::ui::Page {
 public:
  explicit PicturePage(std::string path) : path_(std::move(path)) {}
  void build(platform::ui::UiShell& shell) override {
    const ImVec2 size(static_cast<float>(shell.width()), static_cast<float>(shell.height()));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("##picture", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    if (void* picture = platform::ui::Pictures::texture(path_)) {
      ImGui::GetWindowDrawList()->AddImage(picture, ImVec2(0, 0), size);
    }
    ImGui::End();
  }

 private:
  std::string path_;
};

// The UI's pictures are GL textures of the window's context. A second window has a context of its own, where the
// first one's texture names mean nothing (or another texture): each window shows the picture uploaded in its own.
TEST(PicturesWindowTest, APictureShowsItsOwnPixelsInEachOfTwoWindowsOpenedOneAfterTheOther) {
  terravox_test::XvfbServer server;
  if (!server.available()) GTEST_SKIP() << "The window needs an X server: " << server.reason();
  setenv("SDL_VIDEODRIVER", "x11", 1);

  // Four quadrants of four colours, so that any other texture, or none, shows.
  struct Quadrant {
    int x;
    int y;
    terravox_test::Rgba colour;
  };
  const std::vector<Quadrant> quadrants{
      {0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {0, 1, {0, 0, 255, 255}}, {1, 1, {255, 255, 0, 255}}};
  constexpr int kSide = 32;
  Image picture{2 * kSide, 2 * kSide, std::vector<uint8_t>(4 * kSide * kSide * 4)};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto& colour = quadrants[(y / kSide) * 2 + x / kSide].colour;
      std::copy(colour.begin(), colour.end(), picture.rgba.begin() + (y * picture.width + x) * 4);
    }
  }
  terravox_test::TempFolder pack;
  std::filesystem::create_directories(pack.path() / "assets");
  terravox_test::writePng((pack.path() / "assets/quadrants.png").string(), picture);
  // The pack is the bundle until the test ends, however it ends.
  struct SharedPack {
    explicit SharedPack(const std::filesystem::path& root) {
      platform::AssetBundle::setShared(std::make_shared<platform::AssetBundle>(root));
    }
    ~SharedPack() { platform::AssetBundle::setShared(nullptr); }
  } shared(pack.path());

  platform::EventLoop loop;
  const platform::ui::PluginHooks hooks = pluginHooks();
  for (const char* window : {"first window", "second window"}) {
    SCOPED_TRACE(window);
    std::optional<Image> shot;
    {
      platform::ui::WindowShell shell(hooks);
      shell.open(320, 200).navigator().push(std::make_shared<PicturePage>("assets/quadrants.png"));
      for (int i = 0; i < 2; ++i) {
        shell.tick();
        hooks.presentAgain();
      }
      shot = windowOnScreen(static_cast<SDL_Window*>(hooks.window()));
    }
    ASSERT_TRUE(shot);
    // The middle of each quadrant, rows bottom first in the picture as on the screen.
    for (const Quadrant& quadrant : quadrants) {
      const int x = shot->width * (2 * quadrant.x + 1) / 4;
      const int y = shot->height * (2 * quadrant.y + 1) / 4;
      EXPECT_TRUE(terravox_test::pixelNear(*shot, x, y, quadrant.colour, 2));
    }
    terravox_test::writePngOnFailure(*shot, window);
  }
}

}  // namespace
}  // namespace kelvara3d
