#pragma once

// How deeply JSON text nests its lists and objects, measured by one pass over the bytes without parsing and without
// recursion. Everything that reads JSON from outside the program (the online server's replies, the saved game,
// the scene configuration) checks this before handing the text to the parser: the parser itself keeps its own
// stack, but the code that walks, copies or prints the parsed tree recurses once per level, so text nested a
// hundred thousand levels deep would exhaust the thread's stack there.
//
// Any thread; no state.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class JsonNesting {
 public:
  // The limit for JSON that comes from outside: far deeper than anything the game writes or reads (a reply
  // nests three levels, the saved game two, the scene configuration six).
  static constexpr size_t outsideLimit = 32;

  // The deepest nesting of lists and objects in `text`: 0 for a plain value, 1 for "[1, 2]", 2 for "[[]]".
  // Brackets inside strings do not count. The text need not be valid JSON; the parser judges that afterwards.
  static size_t depth(std::string_view text);

  // Whether `text` nests at most `limit` levels deep. Stops reading at the first level past the limit.
  static bool within(std::string_view text, size_t limit);

  // The reason to give for text that nests deeper than `limit`.
  static std::string refusal(size_t limit);
};

}  // namespace platform
