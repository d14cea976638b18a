#pragma once

// Hand-made SDL event records, as SDL's own event queue would deliver them, for the input tests.

#include <SDL_events.h>
#include <SDL_keycode.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <cstdint>

namespace terravox_test {

inline SDL_Event mouseButton(bool pressed, uint8_t button, int x, int y, uint32_t which = 0) {
  SDL_Event event{};
  event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.which = which;
  event.button.button = button;
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  return event;
}

inline SDL_Event mouseDown(uint8_t button, int x, int y) {
  return mouseButton(true, button, x, y);
}
inline SDL_Event mouseUp(uint8_t button, int x, int y) {
  return mouseButton(false, button, x, y);
}

// `xrel` and `yrel` are what SDL reports as the movement since its own previous motion event.
inline SDL_Event mouseMotion(int x, int y, int xrel = 0, int yrel = 0, uint32_t which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.which = which;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  return event;
}

inline SDL_Event mouseWheel(int x, int y, uint32_t which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.which = which;
  event.wheel.y = 1;
  event.wheel.preciseY = 1;
  event.wheel.mouseX = x;
  event.wheel.mouseY = y;
  return event;
}

// `x`, `y`, `dx` and `dy` are fractions of the window's size, as SDL gives them.
inline SDL_Event finger(uint32_t type, int64_t fingerId, float x, float y, float dx = 0, float dy = 0,
                        SDL_TouchID touchId = 1) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.touchId = touchId;
  event.tfinger.fingerId = fingerId;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.dx = dx;
  event.tfinger.dy = dy;
  event.tfinger.pressure = 1;
  return event;
}

inline SDL_Event keyEvent(bool pressed, SDL_Keycode code, bool repeat = false) {
  SDL_Event event{};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = code;
  return event;
}

inline SDL_Event windowEvent(uint8_t what, int data1 = 0, int data2 = 0, uint32_t windowId = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = windowId;
  event.window.event = what;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

}  // namespace terravox_test
