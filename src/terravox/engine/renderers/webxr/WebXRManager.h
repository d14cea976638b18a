#pragma once

#include "terravox/engine/core/EventDispatcher.h"

namespace terravox::engine {

// The renderer's XR switch. There is no XR in this engine: `enabled` stays false, and the effects and the cube
// camera only save it, turn it off and put it back around their own renders.
class WebXRManager : public EventDispatcher {
 public:
  bool enabled = false;
};

}  // namespace terravox::engine
