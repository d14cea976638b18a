#pragma once

#include <string>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace terravox::engine {

// The named groups of uniform defaults that the built-in shader kinds are merged from ("common", "envmap", "fog",
// "lights", ...), and the "fog" group the water effect merges into its own uniforms. Built on first use and never
// changed afterwards: consumers clone (cloneUniforms) before they change anything.
//
// The light groups' lists are placeholders: the renderer points each light entry of a lit material's clone at the
// light state's own list when it makes a program.
class UniformsLib {
 public:
  UniformsLib() = delete;

  // The group's map, or null for a name that is not a group.
  static const UniformsMap* get(const std::string& group);
  // The 16 group names, in the order the library lists them.
  static const std::vector<std::string>& groupNames();
};

}  // namespace terravox::engine
