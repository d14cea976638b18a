#pragma once

#include "platform/LogicalKey.h"

namespace platform {

// Down and Up of a key; Repeat is a key held long enough for the system to repeat it.
enum class KeyEventKind { Down, Up, Repeat };

// One key event of a window, made by `SdlInput` from SDL's key events and handed by the window's `FocusScope` to
// the focus node that holds keyboard focus.
struct KeyEvent {
  KeyEventKind kind = KeyEventKind::Down;
  LogicalKey logicalKey;
};

}  // namespace platform
