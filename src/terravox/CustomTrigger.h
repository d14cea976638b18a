#pragma once

#include <string>

#include "platform/Value.h"
#include "terravox/engine/core/EventDispatcher.h"

namespace terravox {

// Carries the game page's own events to a character's script ("strucktrigger", "deadtrigger", "nodtrigger"): the
// script listens on the trigger kept under the character's "customtrigger" key. Throws nothing itself; a
// listener's exception reaches the caller.
class CustomTrigger : public engine::EventDispatcher {
 public:
  // Prints "custom trigger" followed directly by the type, then dispatches {type, action}.
  void trigger(const std::string& type, const platform::Value& action);
};

}  // namespace terravox
