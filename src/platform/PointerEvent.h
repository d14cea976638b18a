#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// What happened to a pointer. Down, Move and Up belong to a pointer that is held (a mouse button pressed or a touch
// in contact); Hover is a mouse moving with no button held; Cancel ends a held pointer without an Up (the window
// lost focus); Scroll is a turn of the mouse wheel.
enum class PointerEventKind { Down, Move, Up, Hover, Cancel, Scroll };

// The kind of device behind a pointer.
enum class PointerDeviceKind { Mouse, Touch };

// Bits of `PointerEvent::buttons`. A touch in contact holds the primary button.
inline constexpr int kPrimaryButton = 1;
inline constexpr int kSecondaryButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kBackButton = 8;
inline constexpr int kForwardButton = 16;

// One pointer event of a window, made by `SdlInput` from SDL's mouse, wheel, finger and window events and handed
// to the pointer listeners by `ViewHost`. Positions and movements are in the window's logical pixels, with the
// origin at the window's top-left corner.
struct PointerEvent {
  PointerEventKind kind = PointerEventKind::Hover;
  // The mouse is pointer 0; every touch contact gets a new id of its own, counting up from 1.
  int64_t pointerId = 0;
  PointerDeviceKind device = PointerDeviceKind::Mouse;
  // The buttons held after the event (so an Up holds none), as a mask of the bits above.
  int buttons = 0;
  double positionX = 0;
  double positionY = 0;
  // Movement since this pointer's previous event.
  double movementX = 0;
  double movementY = 0;
  // When the window system says the event happened, in its own milliseconds (they wrap at 2^32): only the
  // difference between two events' times means anything. Unknown for events the window system did not time.
  // Input is read once per frame, so at a low frame rate a press and its release arrive together; their times
  // still tell how long the press lasted.
  std::optional<uint32_t> timeStamp;
};

}  // namespace platform
