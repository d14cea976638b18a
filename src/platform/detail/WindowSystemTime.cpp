#include "platform/detail/WindowSystemTime.h"

// Xlib's macros (None, Bool, Status, ...) would leak into the files compiled with this one, so it compiles alone.
#include <SDL_syswm.h>

namespace platform::detail {

std::optional<uint32_t> buttonEventTime(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return std::nullopt;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& xEvent = message.msg.x11.event;
  if (xEvent.type != ButtonPress && xEvent.type != ButtonRelease) return std::nullopt;
  // X's times are 32-bit milliseconds carried in an unsigned long.
  return static_cast<uint32_t>(xEvent.xbutton.time);
#else
  (void)event;
  return std::nullopt;
#endif
}

}  // namespace platform::detail
