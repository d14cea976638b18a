#pragma once

// The engine's console printing: every line goes through the platform console, where tests can capture it.

#include <string>

#include "platform/Value.h"

namespace terravox::engine::console {

// Prints `message` as one line.
void warn(const std::string& message);

// Prints `message` directly followed by the text form of `data` (nothing for null), as one line.
void error(const std::string& message, const platform::Value& data = nullptr);

}  // namespace terravox::engine::console
