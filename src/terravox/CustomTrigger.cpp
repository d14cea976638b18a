/*
 * Logs each custom trigger's type, then hands the event with its action to the listeners before
 * returning.
 */
#include "terravox/CustomTrigger.h"

#include "platform/Console.h"

namespace terravox {

void CustomTrigger::trigger(const std::string& type, const platform::Value& action) {
  platform::Console::print("custom trigger" + type);
  dispatchEvent(engine::Event(type, action));
}

}  // namespace terravox
