#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace platform::ui {

// Where the game's window goes on a display: at the size asked for when the display's usable area (the desktop
// less its panels and docks) holds it with the window's frame, else at the largest size of the same proportions
// that fits, centred in that area, so that no part of the window (its top-right controls above all) lies off the
// screen where no one could reach it. The plug-in's window back end and the window manager's requests share it,
// so it is header-only and needs SDL alone. Logical pixels; x and y are where the window's area starts, inside
// its frame.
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

// A window area of width x height centred in `area` with its frame; a window larger than the area keeps its
// top-left corner in it.
inline WindowPlacement centredIn(int width, int height, const SDL_Rect& area, const WindowFrame& frame = {}) {
  const int roomWidth = area.w - frame.left - frame.right;
  const int roomHeight = area.h - frame.top - frame.bottom;
  return {area.x + frame.left + std::max(0, (roomWidth - width) / 2),
          area.y + frame.top + std::max(0, (roomHeight - height) / 2), width, height};
}

// The placement of a window area that asks for width x height, in `area` with its frame: see WindowPlacement.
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

// The usable area of display `display` (-1: the one that holds most of `window`) and the frame about `window`;
// false when SDL knows no such display.
inline bool usableAreaFor(SDL_Window* window, int display, SDL_Rect& area, WindowFrame& frame) {
  if (display < 0) display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return false;
  frame = {};
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  return true;
}

}  // namespace platform::ui
