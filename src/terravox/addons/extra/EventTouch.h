#pragma once

namespace terravox::addons {

// One touch point of a `WebPointerEvent`: the event's position inside the input adapter's box, in logical pixels.
struct EventTouch {
  double clientX = 0;
  double clientY = 0;
};

}  // namespace terravox::addons
