#pragma once

// The line reader of the OBJ loader: walks the text once, line by line, and feeds the parse state.

#include <string_view>

#include "terravox/addons/loaders/ParserState.h"

namespace terravox::addons::detail {

// Reads every statement of `text` into `state` (without finalising it). Carriage-return and line-feed pairs count
// as line feeds and a backslash at the end of a line continues it on the next. Lines it cannot use are printed
// and skipped; a number or index that does not parse, a vertex line with too few values or an index outside its
// list throws std::runtime_error "ENGINE.OBJLoader: line <n>: <what>", n counting the text's own lines from 1.
void readObjText(std::string_view text, ParserState& state);

}  // namespace terravox::addons::detail
