#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>

namespace platform::detail {

// The X server's time of a pointer button's press or release, from the window-system event that SDL hands on
// (SDL_SYSWMEVENT, once enabled) just before the button event it makes of it; nothing for other events and other
// window systems. SDL stamps its own events when it reads them, once a frame, so only the server's time tells how
// long a press lasted. Throws nothing.
std::optional<uint32_t> buttonEventTime(const SDL_Event& event);

}  // namespace platform::detail
