#pragma once

#include <string_view>

#include "platform/Value.h"

namespace terravox::engine::detail {

// A deep copy of `map` made the way the game's serialisation would see it: encoded as JSON text and decoded again
// (NaN and infinities become null). Materials and textures copy their userData, and shader materials their defines
// and extensions, through it. Throws std::invalid_argument naming `what` when the map holds an engine object, which
// has no JSON form.
platform::ValueMap jsonDeepCopy(const platform::ValueMap& map, std::string_view what);

}  // namespace terravox::engine::detail
