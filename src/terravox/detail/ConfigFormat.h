#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace terravox::detail {

// Checks the decoded scene configuration against its format before anything is built from it: the sections and
// their kinds, each definition's name and parts, each place's name and "p", each pool group's integer "poolsize"
// and number "maxdistance", the kind of every key the builders read (flags booleans, texts strings, numbers
// numbers; integers pass for reals) and the keys each part type needs. Throws std::invalid_argument with a message
// naming the key, such as "config.json: objects[2].object[0].ignore must be a boolean".
void checkConfigFormat(const platform::Value& root);

// Readers of checked entries.
double numberOr(const platform::ValueMap& map, const std::string& key, double otherwise);
std::optional<double> numberAt(const platform::ValueMap& map, const std::string& key);
bool flagOr(const platform::ValueMap& map, const std::string& key, bool otherwise);
std::string textOr(const platform::ValueMap& map, const std::string& key, const std::string& otherwise);

// An opaque ARGB colour from "#RRGGBB" (every "#" removed, the rest read as hexadecimal); std::invalid_argument for
// anything else.
uint32_t opaqueColor(const std::string& text);

}  // namespace terravox::detail
