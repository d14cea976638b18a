#pragma once

#include <string>

namespace terravox_gl {

// Name, element count and GL type of an active attribute or uniform of a linked program, as getActiveAttrib and
// getActiveUniform report it (an array uniform is named with its first index, "lights[0]"). The renderer builds
// its uniform tree from these records.
struct ActiveInfo {
  std::string name;
  int size = 0;
  int type = 0;

  friend bool operator==(const ActiveInfo&, const ActiveInfo&) = default;
};

}  // namespace terravox_gl
