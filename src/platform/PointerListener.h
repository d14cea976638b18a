#pragma once

#include <functional>

#include "platform/PointerEvent.h"
#include "platform/Rect.h"

namespace platform {

// A component's wish to hear the pointer events of its box, registered with the window's `ViewHost` each time
// the component is built. `owner` identifies the component across builds, so that a pointer pressed inside the
// box keeps reaching the same component until it is released, even outside the box and across rebuilds.
struct PointerListener {
  const void* owner = nullptr;
  Rect box;
  std::function<void(const PointerEvent&)> handler;
};

}  // namespace platform
