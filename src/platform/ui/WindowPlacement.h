#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::ui {

// Where the game's window goes on a display: at the size asked for when the display's usable area (the desktop
// less its panels and docks) holds it with the window's frame, else at the largest size of the same proportions
// that fits, centred in that area, so that no part of the window (its top-right controls above all) lies off the
// screen where no one could reach it. Size and place are decided together, for the one display the window ends
// on. The plug-in's window back end and the window manager's requests share it, so it is header-only and needs SDL
// alone. Logical pixels; x and y are where the window's area starts, inside its frame.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame about a window: zero where there is none, or where the window manager has not told it yet.
struct WindowFrame {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// A display as the placement sees it: its whole bounds on the desktop and its usable area.
struct DisplayAreas {
  SDL_Rect bounds{};
  SDL_Rect usable{};
};

// The display a window goes to, the area of it that the window goes into (its usable area, or its whole bounds
// where the usable area leaves no room), and the window's place there.
struct DisplayPlacement {
  int display = 0;
  SDL_Rect area{};
  WindowPlacement placement;
};

// A window area of width x height centred in `area` with its frame; a window larger than the area keeps its
// top-left corner in it.
inline WindowPlacement centredIn(int width, int height, const SDL_Rect& area, const WindowFrame& frame = {}) {
  const int roomWidth = area.w - frame.left - frame.right;
  const int roomHeight = area.h - frame.top - frame.bottom;
  return {area.x + frame.left + std::max(0, (roomWidth - width) / 2),
          area.y + frame.top + std::max(0, (roomHeight - height) / 2), width, height};
}

// The placement of a window area that asks for width x height, in `area` with its frame: see WindowPlacement. An
// area without room for the frame gives a window of 1 x 1; placementAmong avoids such areas.
inline WindowPlacement fittedInto(int width, int height, const SDL_Rect& area, const WindowFrame& frame = {}) {
  const int64_t roomWidth = std::max(1, area.w - frame.left - frame.right);
  const int64_t roomHeight = std::max(1, area.h - frame.top - frame.bottom);
  int64_t fittedWidth = std::max(1, width);
  int64_t fittedHeight = std::max(1, height);
  if (fittedWidth > roomWidth || fittedHeight > roomHeight) {
    // Whole pixels, rounded down so that the area holds the result; the side that limits fills its room.
    if (roomWidth * fittedHeight <= roomHeight * fittedWidth) {
      fittedHeight = std::max<int64_t>(1, roomWidth * fittedHeight / fittedWidth);
      fittedWidth = roomWidth;
    } else {
      fittedWidth = std::max<int64_t>(1, roomHeight * fittedWidth / fittedHeight);
      fittedHeight = roomHeight;
    }
  }
  return centredIn(static_cast<int>(fittedWidth), static_cast<int>(fittedHeight), area, frame);
}

// Whether `area` leaves a window at least one pixel each way inside `frame`.
inline bool hasRoom(const SDL_Rect& area, const WindowFrame& frame) {
  return area.w - frame.left - frame.right >= 1 && area.h - frame.top - frame.bottom >= 1;
}

// Whether a window at `placement` lies wholly inside `area`, its frame included.
inline bool holds(const SDL_Rect& area, const WindowFrame& frame, const WindowPlacement& placement) {
  return placement.x - frame.left >= area.x && placement.y - frame.top >= area.y &&
         placement.x + placement.width + frame.right <= area.x + area.w &&
         placement.y + placement.height + frame.bottom <= area.y + area.h;
}

// The index of the first display whose bounds hold `pointer`; where none does, `fallback` when it names a display,
// else display 0.
inline int displayUnder(const std::vector<DisplayAreas>& displays, const SDL_Point& pointer, int fallback) {
  for (std::size_t index = 0; index < displays.size(); ++index) {
    const SDL_Rect& bounds = displays[index].bounds;
    if (pointer.x >= bounds.x && pointer.x < bounds.x + bounds.w && pointer.y >= bounds.y &&
        pointer.y < bounds.y + bounds.h) {
      return static_cast<int>(index);
    }
  }
  return fallback >= 0 && static_cast<std::size_t>(fallback) < displays.size() ? fallback : 0;
}

// Where a window area that asks for width x height goes, with `frame` about it: on the display under `pointer`
// (else on `fallbackDisplay`, else on display 0), fitted into and centred in that display's usable area, or in
// its whole bounds where the usable area is empty or leaves no room for the frame. Empty when there is no display,
// or when the chosen one has no room even in its bounds.
inline std::optional<DisplayPlacement> placementAmong(const std::vector<DisplayAreas>& displays,
                                                      const SDL_Point& pointer, int fallbackDisplay, int width,
                                                      int height, const WindowFrame& frame) {
  if (displays.empty()) return std::nullopt;
  const int display = displayUnder(displays, pointer, fallbackDisplay);
  const DisplayAreas& chosen = displays[static_cast<std::size_t>(display)];
  const SDL_Rect& area = hasRoom(chosen.usable, frame) ? chosen.usable : chosen.bounds;
  if (!hasRoom(area, frame)) return std::nullopt;
  return DisplayPlacement{display, area, fittedInto(width, height, area, frame)};
}

// SDL's displays, indexed as SDL indexes them. A display whose bounds SDL cannot tell has empty ones, so that no
// pointer lies on it; one whose usable area it cannot tell has an empty usable area, so that its bounds serve.
inline std::vector<DisplayAreas> sdlDisplays() {
  std::vector<DisplayAreas> displays(static_cast<std::size_t>(std::max(0, SDL_GetNumVideoDisplays())));
  for (std::size_t index = 0; index < displays.size(); ++index) {
    DisplayAreas& display = displays[index];
    if (SDL_GetDisplayBounds(static_cast<int>(index), &display.bounds) != 0) display.bounds = {};
    if (SDL_GetDisplayUsableBounds(static_cast<int>(index), &display.usable) != 0) display.usable = {};
  }
  return displays;
}

// The frame about `window`; zero where SDL does not know it.
inline WindowFrame frameOf(SDL_Window* window) {
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  return frame;
}

// Where `window`, asking for an area of width x height, goes on SDL's displays: placementAmong with the mouse
// pointer's place on the desktop and `window`'s frame. `fallbackDisplay` -1 stands for the display that holds most
// of the window.
inline std::optional<DisplayPlacement> placementFor(SDL_Window* window, int width, int height, int fallbackDisplay) {
  SDL_Point pointer{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  if (fallbackDisplay < 0) fallbackDisplay = SDL_GetWindowDisplayIndex(window);
  return placementAmong(sdlDisplays(), pointer, fallbackDisplay, width, height, frameOf(window));
}

}  // namespace platform::ui
