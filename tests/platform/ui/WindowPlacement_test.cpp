// Where the game's window goes among the desktop's displays, from their areas alone: no SDL video, no X server.
#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace platform::ui {
namespace {

// Turns a rectangle or a placement into four ints, so one EXPECT_EQ compares and prints x, y,
// width and height together.
std::array<int, 4> sides(const SDL_Rect& rect) {
  return {rect.x, rect.y, rect.w, rect.h};
}

std::array<int, 4> sides(const WindowPlacement& placement) {
  return {placement.x, placement.y, placement.width, placement.height};
}

// A display whose panels take nothing: its usable area is its bounds.
DisplayAreas bare(const SDL_Rect& bounds) {
  return {bounds, bounds};
}

TEST(WindowPlacementTest, TheWindowFitsAndIsCentredOnTheDisplayUnderThePointer) {
  // The window asks for 1440 x 900 throughout, as the game does.
  struct Case {
    const char* name;
    std::vector<DisplayAreas> displays;
    WindowFrame frame;
    SDL_Point pointer;
    int fallbackDisplay;  // the window's own display
    int display;
    bool inWholeBounds;  // the display's usable area leaves no room, so its whole bounds serve
    WindowPlacement placement;
  };
  const WindowFrame noFrame{};
  // As the later test's comment gives it, 28 above, 2 left and right, 4 below: 4 more in width and
  // 32 more in height.
  const WindowFrame decorated{28, 2, 4, 2};
  // 1920 x 1080 with a panel along its bottom, and 1366 x 768 to its right.
  const std::vector<DisplayAreas> twoDisplays = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, bare({1920, 0, 1366, 768})};
  // Scaled cases keep the 1440 by 900 shape and round down. For 768 rows, 1440 × 768 / 900 =
  // 1228.8 gives 1228 wide, centred at (1366 − 1228) / 2 = 69. With the decorated frame on 1440 by
  // 900, 900 − 32 = 868 rows give 1388 wide. The 1392-wide framed window then sits at 24, its
  // inside at 24 + 2 = 26 and 28 down.
  const std::vector<Case> cases = {
      {"fits as it is", {bare({0, 0, 1920, 1200})}, noFrame, {960, 600}, 0, 0, false, {240, 150, 1440, 900}},
      {"limited by the width", {bare({0, 0, 1024, 768})}, noFrame, {10, 10}, 0, 0, false, {0, 64, 1024, 640}},
      {"limited by the height", {bare({0, 0, 1366, 768})}, noFrame, {10, 10}, 0, 0, false, {69, 0, 1228, 768}},
      {"a display right of the primary, under a top panel",
       {{{1920, 0, 1280, 1024}, {1920, 24, 1280, 1000}}},
       noFrame,
       {2500, 500},
       0,
       0,
       false,
       {1920, 124, 1280, 800}},
      {"a display left of and above the primary",
       {bare({-1366, -100, 1366, 768})},
       noFrame,
       {-10, 0},
       0,
       0,
       false,
       {-1297, -100, 1228, 768}},
      {"the frame counts against the room",
       {bare({0, 0, 1440, 900})},
       decorated,
       {10, 10},
       0,
       0,
       false,
       {26, 28, 1388, 868}},
      {"a frame larger than the usable area",
       {{{0, 0, 1920, 1080}, {0, 0, 1920, 24}}},
       {30, 2, 2, 2},
       {10, 10},
       0,
       0,
       true,
       {240, 104, 1440, 900}},
      {"an empty usable area",
       {{{1920, 0, 1366, 768}, {0, 0, 0, 0}}},
       noFrame,
       {2000, 100},
       0,
       0,
       true,
       {1989, 0, 1228, 768}},
      {"two displays, the pointer on the smaller",
       twoDisplays,
       decorated,
       {2500, 700},
       0,
       1,
       false,
       {2014, 28, 1177, 736}},
      {"two displays, the pointer on the larger",
       twoDisplays,
       decorated,
       {500, 500},
       1,
       0,
       false,
       {240, 82, 1440, 900}},
      {"two displays, the pointer below the smaller and on neither",
       twoDisplays,
       decorated,
       {2500, 900},
       1,
       1,
       false,
       {2014, 28, 1177, 736}},
      {"the pointer on no display and the window's display unknown",
       twoDisplays,
       decorated,
       {-50, -50},
       -1,
       0,
       false,
       {240, 82, 1440, 900}},
      {"the pointer on no display and the window's display gone",
       twoDisplays,
       decorated,
       {-50, -50},
       2,
       0,
       false,
       {240, 82, 1440, 900}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // On the smaller display the frame leaves 736 of 768 rows, giving 1177 wide. The 1181-wide
    // framed window centres at 1920 + 92, and the 2-pixel frame puts the inside at 2014. A pointer
    // on neither display, such as 2500,900 below the smaller one, falls back to the window's
    // display. A fallback of -1, or an index past the end, gives display 0.
    const std::optional<DisplayPlacement> placed =
        placementAmong(test.displays, test.pointer, test.fallbackDisplay, 1440, 900, test.frame);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->display, test.display);
    EXPECT_EQ(sides(placed->placement), sides(test.placement));
    ASSERT_GE(placed->display, 0);
    // The index is checked before it is used, so a bad one fails the test instead of reading out
    // of range.
    ASSERT_LT(static_cast<std::size_t>(placed->display), test.displays.size());
    const DisplayAreas& display = test.displays[static_cast<std::size_t>(placed->display)];
    // The usable area serves unless it has no room for the framed window. For example, a 24-row
    // area cannot hold a frame 32 rows high, so placement falls back to the bounds: (1080 − 932) /
    // 2 + 30 = 104.
    EXPECT_EQ(sides(placed->area), sides(test.inWholeBounds ? display.bounds : display.usable));
    // Wherever it ends, no part of the window, frame included, lies off the display it ends on.
    EXPECT_TRUE(holds(placed->area, test.frame, placed->placement));
    // Checked against the display's bounds as well as the chosen area.
    EXPECT_TRUE(holds(display.bounds, test.frame, placed->placement));
  }
}

TEST(WindowPlacementTest, NoDisplayWithRoomGivesNoPlacement) {
  const WindowFrame frame{28, 2, 4, 2};
  // No displays at all, a display 3 wide (narrower than the frame's 4 side pixels), and a
  // zero-sized display all give nothing.
  EXPECT_FALSE(placementAmong({}, {0, 0}, 0, 1440, 900, frame).has_value());
  EXPECT_FALSE(placementAmong({bare({0, 0, 3, 600})}, {1, 1}, 0, 1440, 900, frame).has_value());
  EXPECT_FALSE(placementAmong({{{0, 0, 0, 0}, {0, 0, 0, 0}}}, {0, 0}, 0, 1440, 900, frame).has_value());
}

TEST(WindowPlacementTest, AWindowLiesInsideAnAreaOnlyWithItsWholeFrame) {
  struct Case {
    const char* name;
    WindowPlacement placement;
    bool inside;
  };
  // The area from 100, 50 to 900, 650; the frame 28 above, 2 left and right, 4 below.
  const SDL_Rect area{100, 50, 800, 600};
  const WindowFrame frame{28, 2, 4, 2};
  // Filling exactly: 102 = 100 + 2, 78 = 50 + 28, 796 = 800 − 4 and 568 = 600 − 32, so the frame
  // touches every edge. Each other case pushes one edge a pixel out, such as 103 + 796 + 2 = 901,
  // past the right edge at 900.
  const std::vector<Case> cases = {
      {"filling the area", {102, 78, 796, 568}, true},
      {"one pixel too far right", {103, 78, 796, 568}, false},
      {"its frame's top one pixel above", {102, 77, 796, 568}, false},
      {"its frame's bottom one pixel below", {102, 78, 796, 569}, false},
      {"its frame's left one pixel out", {101, 78, 796, 568}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(holds(area, frame, test.placement), test.inside);
  }
}

}  // namespace
}  // namespace platform::ui
