/*
 * Each method prints a fixed line, then dispatches an event named after it that carries the given
 * value.
 */
#include "terravox/TouchTrigger.h"

#include "platform/Console.h"

namespace terravox {

void TouchTrigger::trigger(const platform::Value& event) {
  platform::Console::print("trigger");
  dispatchEvent(engine::Event("trigger", event));
}

void TouchTrigger::triggermenu(const platform::Value& command) {
  platform::Console::print("triggermenu terravox");
  dispatchEvent(engine::Event("triggermenu", command));
}

}  // namespace terravox
