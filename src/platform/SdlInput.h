#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/PointerEvent.h"

namespace platform {

using InputEvent = std::variant<PointerEvent, KeyEvent>;

// Turns the SDL events of one window into pointer and key events. The frame loop's `ViewHost` feeds it every
// event it polls; tests feed it hand-made `SDL_Event` records.
//
// It keeps what SDL's events leave implicit: the buttons each pointer holds (from the button events themselves,
// so a press that SDL saw before the window did is not counted), each pointer's last position for its movement,
// the ids of the touch contacts and the window's size, which scales SDL's normalised finger coordinates to
// pixels. SDL's button numbering is mapped onto the mask of `PointerEvent` (SDL has middle before right). Mouse
// events that SDL makes up from touches, and touches it makes up from the mouse, are dropped, so nothing arrives
// twice. When the window loses focus, every held pointer gets a Cancel: its Up would go to another window.
// A mouse button's press or release takes its time from the window-system event that SDL passes on just before it
// (SDL_SYSWMEVENT, enabled by the window's UI shell); without one it has no time.
//
// UI thread only. Throws nothing.
class SdlInput {
 public:
  // `windowId` 0 takes the events of every window; `width` and `height` are the window's size in logical pixels
  // until a size event says otherwise.
  SdlInput(uint32_t windowId, int width, int height);

  // The events that `event` makes, in order: none for events of other windows and for anything that is not
  // input, several for a focus loss with pointers held.
  std::vector<InputEvent> convert(const SDL_Event& event);

 private:
  struct Touch {
    SDL_TouchID device;
    SDL_FingerID finger;
    int64_t pointerId;
    double x;
    double y;
  };

  bool forThisWindow(uint32_t eventWindowId) const;
  std::vector<InputEvent> mouseButton(const SDL_MouseButtonEvent& event, bool pressed,
                                      std::optional<uint32_t> timeStamp);
  std::vector<InputEvent> mouseMotion(const SDL_MouseMotionEvent& event);
  std::vector<InputEvent> mouseWheel(const SDL_MouseWheelEvent& event);
  std::vector<InputEvent> finger(const SDL_TouchFingerEvent& event);
  std::vector<InputEvent> window(const SDL_WindowEvent& event);
  PointerEvent mouseEvent(PointerEventKind kind, double x, double y) const;

  uint32_t windowId_;
  double width_;
  double height_;
  int mouseButtons_ = 0;
  bool mousePositionKnown_ = false;
  double mouseX_ = 0;
  double mouseY_ = 0;
  // In contact, in the order they began (which is also the order of their ids).
  std::vector<Touch> touches_;
  int64_t nextTouchId_ = 1;
  // The window system's time of the last event, for the button event SDL makes of it right after.
  std::optional<uint32_t> windowSystemTime_;
};

}  // namespace platform
