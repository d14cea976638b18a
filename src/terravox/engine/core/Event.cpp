/*
 * Builds event records from a type and payload, or from a value map whose types it checks. Records
 * are copied without their dispatch depth.
 */
#include "terravox/engine/core/Event.h"

#include <stdexcept>
#include <utility>

#include "terravox/engine/core/EventDispatcher.h"

namespace terravox::engine {

Event::Event(std::string type, platform::Value action) : type(std::move(type)), action(std::move(action)) {}

Event::Event(const platform::ValueMap& map) {
  if (const platform::Value* value = map.find("type"); value && !value->isNull()) {
    if (!value->isString()) {
      throw std::invalid_argument("ENGINE.Event: type must be a String, not " + value->typeName());
    }
    type = value->asString();
  }
  if (const platform::Value* value = map.find("target"); value && !value->isNull()) {
    // Anything that is not an object yielding an event dispatcher leaves target null, and that is
    // reported as an error.
    target = value->isObject() ? value->asObject<EventDispatcher>().get() : nullptr;
    if (target == nullptr) {
      throw std::invalid_argument("ENGINE.Event: target must be an event dispatcher, not " + value->typeName());
    }
  }
  // A missing key leaves action null; a present null is copied as it is.
  if (const platform::Value* value = map.find("action")) action = *value;
}

// dispatchDepth_ is not copied, so the copy starts at 0 and counts as not being dispatched.
Event::Event(const Event& other) : type(other.type), target(other.target), action(other.action) {}

// Assignment keeps this record's own dispatchDepth_, so assigning during a dispatch does not upset
// the depth count.
Event& Event::operator=(const Event& other) {
  type = other.type;
  target = other.target;
  action = other.action;
  return *this;
}

}  // namespace terravox::engine
