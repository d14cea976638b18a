/*
 * Sends both functions' lines to the platform console's print; error appends data's text form
 * unless data is null.
 */
#include "terravox/engine/extra/console.h"

#include "platform/Console.h"

namespace terravox::engine::console {

void warn(const std::string& message) {
  platform::Console::print(message);
}

void error(const std::string& message, const platform::Value& data) {
  platform::Console::print(data.isNull() ? message : message + data.toString());
}

}  // namespace terravox::engine::console
