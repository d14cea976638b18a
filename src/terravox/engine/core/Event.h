#pragma once

#include <string>

#include "platform/Value.h"

namespace terravox::engine {

class EventDispatcher;

// The record handed to event listeners: what happened (`type`), who is dispatching it (`target`) and its
// payload (`action`). Nodes raise "added" and "removed", geometries, materials, textures and render targets
// raise "dispose", and the game layer builds its triggers on custom types. A record may be dispatched more
// than once and even from inside one of its own listeners; the dispatcher keeps `target` right in both cases.
class Event {
 public:
  Event() = default;
  explicit Event(std::string type, platform::Value action = nullptr);
  // Built from the keys "type", "target" and "action" (a missing key gives null); other keys are dropped.
  // Throws std::invalid_argument when "type" is not a string or "target" is not an event dispatcher.
  explicit Event(const platform::ValueMap& map);

  // A copy is a new record that is not being dispatched.
  Event(const Event& other);
  Event& operator=(const Event& other);

  std::string type;
  // The dispatcher while the record is being dispatched, null otherwise. Not owning.
  EventDispatcher* target = nullptr;
  platform::Value action;

 private:
  friend class EventDispatcher;
  // How many dispatches of this record are running, so a nested dispatch can hand `target` back to the outer one.
  int dispatchDepth_ = 0;
};

}  // namespace terravox::engine
