#pragma once

// What the X server shows of an SDL window, for window tests that check pixels on screen. Include it after every
// other header: Xlib's macros (None, Bool, Status) clash with names elsewhere.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "support/Image.h"

namespace terravox_test {

// The window's pixels, stored bottom row first like a GL read-back (so pictures are written upright); nothing when
// the window is not an X11 window or cannot be read.
inline std::optional<Image> windowOnScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  XSync(display, False);
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XImage* shot = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (shot == nullptr) return std::nullopt;
  Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      uint8_t* out = &image.rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      out[0] = static_cast<uint8_t>((pixel & shot->red_mask) >> __builtin_ctzl(shot->red_mask));
      out[1] = static_cast<uint8_t>((pixel & shot->green_mask) >> __builtin_ctzl(shot->green_mask));
      out[2] = static_cast<uint8_t>((pixel & shot->blue_mask) >> __builtin_ctzl(shot->blue_mask));
      out[3] = 255;
    }
  }
  XDestroyImage(shot);
  return image;
}

}  // namespace terravox_test
