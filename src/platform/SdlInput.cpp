/*
 * Turns SDL events into the window's pointer and key events, keeping state across calls: the
 * mouse's held buttons and last position, the touch contacts in progress with their pointer ids,
 * the window size that scales touch coordinates, and a time taken from a preceding window-system
 * event. convert drops events of other windows and dispatches on the event type; each handler
 * returns zero, one or several InputEvents. Events must arrive in SDL's order, since a
 * window-system event's time applies only to the event right after it.
 */
#include "platform/SdlInput.h"

#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <algorithm>
#include <utility>

#include "platform/detail/WindowSystemTime.h"

namespace platform {

namespace {

// SDL numbers its buttons left 1, middle 2, right 3, then the two side buttons.
int buttonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return kPrimaryButton;
    case SDL_BUTTON_RIGHT:
      return kSecondaryButton;
    case SDL_BUTTON_MIDDLE:
      return kMiddleButton;
    case SDL_BUTTON_X1:
      return kBackButton;
    case SDL_BUTTON_X2:
      return kForwardButton;
    default:
      return 0;
  }
}

}  // namespace

SdlInput::SdlInput(uint32_t windowId, int width, int height) : windowId_(windowId), width_(width), height_(height) {}

// A windowId_ of 0 accepts events of every window.
bool SdlInput::forThisWindow(uint32_t eventWindowId) const {
  // SDL leaves the window 0 when no window has the mouse or keyboard focus, as during a drag held outside.
  return windowId_ == 0 || eventWindowId == 0 || eventWindowId == windowId_;
}

std::vector<InputEvent> SdlInput::convert(const SDL_Event& event) {
  // The time detail::buttonEventTime gives is held for the next event; the window-system event
  // itself yields no InputEvent.
  if (event.type == SDL_SYSWMEVENT) {
    windowSystemTime_ = detail::buttonEventTime(event);
    return {};
  }
  // Only the event right after the window system's own belongs to it.
  const std::optional<uint32_t> windowSystemTime = std::exchange(windowSystemTime_, std::nullopt);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!forThisWindow(event.button.windowID)) return {};
      return mouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, windowSystemTime);
    case SDL_MOUSEMOTION:
      if (!forThisWindow(event.motion.windowID)) return {};
      return mouseMotion(event.motion);
    case SDL_MOUSEWHEEL:
      if (!forThisWindow(event.wheel.windowID)) return {};
      return mouseWheel(event.wheel);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (!forThisWindow(event.tfinger.windowID)) return {};
      return finger(event.tfinger);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!forThisWindow(event.key.windowID)) return {};
      KeyEvent key;
      // A key-up is Up whatever its repeat flag; a down with repeat set is Repeat, else Down.
      key.kind = event.type == SDL_KEYUP ? KeyEventKind::Up
                 : event.key.repeat != 0 ? KeyEventKind::Repeat
                                         : KeyEventKind::Down;
      // The key code follows the layout, so the down and up of one key carry the same id.
      key.logicalKey.keyId = event.key.keysym.sym;
      return {key};
    }
    case SDL_WINDOWEVENT:
      if (!forThisWindow(event.window.windowID)) return {};
      return window(event.window);
    default:
      return {};
  }
}

PointerEvent SdlInput::mouseEvent(PointerEventKind kind, double x, double y) const {
  PointerEvent pointer;
  pointer.kind = kind;
  pointer.pointerId = 0;
  pointer.device = PointerDeviceKind::Mouse;
  pointer.buttons = mouseButtons_;
  pointer.positionX = x;
  pointer.positionY = y;
  return pointer;
}

std::vector<InputEvent> SdlInput::mouseButton(const SDL_MouseButtonEvent& event, bool pressed,
                                               std::optional<uint32_t> timeStamp) {
  // Presses SDL makes from touches carry SDL_TOUCH_MOUSEID and are dropped, since finger reports
  // those contacts itself.
  if (event.which == SDL_TOUCH_MOUSEID) return {};
  const int bit = buttonBit(event.button);
  // Buttons outside the five mapped ones are ignored and change no state.
  if (bit == 0) return {};
  mousePositionKnown_ = true;
  mouseX_ = event.x;
  mouseY_ = event.y;
  const int before = mouseButtons_;
  if (pressed) {
    // A press of a button already held emits nothing.
    if ((before & bit) != 0) return {};
    mouseButtons_ |= bit;
    // A second button pressed while one is held changes the held pointer's buttons; it starts nothing new.
    PointerEvent pointer = mouseEvent(before == 0 ? PointerEventKind::Down : PointerEventKind::Move, mouseX_, mouseY_);
    pointer.timeStamp = timeStamp;
    return {pointer};
  }
  // A release of a button whose press this window never saw (or that a cancel already ended) is not ours.
  if ((before & bit) == 0) return {};
  mouseButtons_ &= ~bit;
  // Example: left and right held (buttons 3), right released: buttons becomes 1 and a Move goes
  // out; left released next: buttons 0 and an Up.
  PointerEvent pointer = mouseEvent(mouseButtons_ == 0 ? PointerEventKind::Up : PointerEventKind::Move, mouseX_, mouseY_);
  pointer.timeStamp = timeStamp;
  return {pointer};
}

std::vector<InputEvent> SdlInput::mouseMotion(const SDL_MouseMotionEvent& event) {
  if (event.which == SDL_TOUCH_MOUSEID) return {};
  PointerEvent pointer =
      mouseEvent(mouseButtons_ == 0 ? PointerEventKind::Hover : PointerEventKind::Move, event.x, event.y);
  // Movement is taken from the last recorded position when there is one, so it matches the
  // positions this class reported; SDL's relative values serve only the first mouse event.
  // Example: last 100,50, now 103,48 gives 3,-2.
  if (mousePositionKnown_) {
    pointer.movementX = event.x - mouseX_;
    pointer.movementY = event.y - mouseY_;
  } else {
    pointer.movementX = event.xrel;
    pointer.movementY = event.yrel;
  }
  mousePositionKnown_ = true;
  mouseX_ = event.x;
  mouseY_ = event.y;
  return {pointer};
}

std::vector<InputEvent> SdlInput::mouseWheel(const SDL_MouseWheelEvent& event) {
  if (event.which == SDL_TOUCH_MOUSEID) return {};
  // A wheel event moves the remembered position but reports no movement; its Scroll carries the
  // buttons held at that moment.
  mousePositionKnown_ = true;
  mouseX_ = event.mouseX;
  mouseY_ = event.mouseY;
  return {mouseEvent(PointerEventKind::Scroll, mouseX_, mouseY_)};
}

std::vector<InputEvent> SdlInput::finger(const SDL_TouchFingerEvent& event) {
  // Touches SDL makes from the mouse carry SDL_MOUSE_TOUCHID and are dropped, since the mouse
  // handlers report them.
  if (event.touchId == SDL_MOUSE_TOUCHID) return {};
  // SDL gives finger positions as fractions of the window, so they are scaled by the current size:
  // x 0.25 in an 800-wide window is 200.
  const double x = event.x * width_;
  const double y = event.y * height_;
  // A contact is matched on both its device and its finger id.
  auto found = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& touch) {
    return touch.device == event.touchId && touch.finger == event.fingerId;
  });
  PointerEvent pointer;
  pointer.device = PointerDeviceKind::Touch;
  pointer.positionX = x;
  pointer.positionY = y;
  if (event.type == SDL_FINGERDOWN) {
    // A second down of a finger still in contact means its up was lost: the contact starts again.
    if (found != touches_.end()) touches_.erase(found);
    // nextTouchId_ only counts up, so a restarted contact gets a new pointer id.
    touches_.push_back(Touch{event.touchId, event.fingerId, nextTouchId_++, x, y});
    pointer.kind = PointerEventKind::Down;
    pointer.pointerId = touches_.back().pointerId;
    pointer.buttons = kPrimaryButton;
    return {pointer};
  }
  // Motion or up of a contact that began before this window saw it, or that a cancel ended.
  if (found == touches_.end()) return {};
  pointer.pointerId = found->pointerId;
  if (event.type == SDL_FINGERMOTION) {
    pointer.kind = PointerEventKind::Move;
    pointer.buttons = kPrimaryButton;
    // dx and dy are fractions too and are scaled the same way; the stored position is what a later
    // Cancel reports.
    pointer.movementX = event.dx * width_;
    pointer.movementY = event.dy * height_;
    found->x = x;
    found->y = y;
    return {pointer};
  }
  pointer.kind = PointerEventKind::Up;
  pointer.buttons = 0;
  touches_.erase(found);
  return {pointer};
}

std::vector<InputEvent> SdlInput::window(const SDL_WindowEvent& event) {
  // Both resize events only update the size that scales later touches; nothing is emitted.
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_RESIZED) {
    width_ = event.data1;
    height_ = event.data2;
    return {};
  }
  if (event.event != SDL_WINDOWEVENT_FOCUS_LOST) return {};
  std::vector<InputEvent> cancels;
  // Focus loss cancels a held mouse, clearing its buttons so its later release is dropped, and
  // every open touch at its last position; a hovering mouse gets no Cancel.
  if (mouseButtons_ != 0) {
    mouseButtons_ = 0;
    cancels.emplace_back(mouseEvent(PointerEventKind::Cancel, mouseX_, mouseY_));
  }
  for (const Touch& touch : touches_) {
    PointerEvent pointer;
    pointer.kind = PointerEventKind::Cancel;
    pointer.pointerId = touch.pointerId;
    pointer.device = PointerDeviceKind::Touch;
    pointer.positionX = touch.x;
    pointer.positionY = touch.y;
    cancels.emplace_back(pointer);
  }
  // With the contacts gone, their later motion or up events are dropped.
  touches_.clear();
  return cancels;
}

}  // namespace platform
