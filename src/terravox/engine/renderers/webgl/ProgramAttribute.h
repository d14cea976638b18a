#pragma once

namespace terravox::engine {

// One active vertex attribute of a linked program, as the vertex-array binding needs it: its GL location
// (negative when the compiler dropped the name), the number of consecutive locations it spans (2, 3 or 4 for
// float matrix attributes, 1 for all others) and its GL type. The program builder fills a map of these by
// attribute name.
struct ProgramAttribute {
  int location = -1;
  int locationSize = 1;
  int type = 0;
};

}  // namespace terravox::engine
