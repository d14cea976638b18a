#pragma once

#include "platform/Value.h"
#include "terravox/engine/core/EventDispatcher.h"

namespace terravox {

// Wakes a script when the player taps an object: one trigger is shared by the object and every node below it
// (each holds it under "touchtrigger"), so a tap on any mesh of a model reaches the same listeners. "trigger"
// carries the tap's pointer event; "triggermenu" carries the command chosen in the pop-up menu the script filled.
// Throws nothing itself; a listener's exception reaches the caller.
class TouchTrigger : public engine::EventDispatcher {
 public:
  // Prints "trigger", then dispatches {"trigger", event}.
  void trigger(const platform::Value& event);
  // Prints "triggermenu terravox", then dispatches {"triggermenu", command}.
  void triggermenu(const platform::Value& command);
};

}  // namespace terravox
