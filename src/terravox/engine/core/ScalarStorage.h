#pragma once

#include <cstdint>
#include <variant>

namespace terravox::engine {

// Where a number or flag property of a node or material lives: the animation binding resolves a property to it
// once and from then on reads and writes the field itself. Empty for names that are no number or flag property.
// The pointer is valid as long as the object that handed it out.
using ScalarStorage = std::variant<std::monostate, double*, bool*, int*, int64_t*>;

}  // namespace terravox::engine
