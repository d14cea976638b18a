/*
 * Logs the crossing, then hands the enter-or-leave flag to listeners as a "trigger" event.
 */
#include "terravox/DistanceTrigger.h"

#include "platform/Console.h"

namespace terravox {

void DistanceTrigger::trigger(const platform::Value& action) {
  platform::Console::print("trigger");
  dispatchEvent(engine::Event("trigger", action));
}

}  // namespace terravox
