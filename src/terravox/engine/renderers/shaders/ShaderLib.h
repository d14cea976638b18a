#pragma once

#include <memory>
#include <string>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace terravox::engine {

// One built-in shader kind of the library: its merged uniform defaults and the names of its vertex and fragment
// shader texts in the chunk library (the kind's shader name followed by "_vert" and "_frag").
struct ShaderLibEntry {
  std::shared_ptr<const UniformsMap> uniforms;
  std::string vertexShaderName;
  std::string fragmentShaderName;
};

// The built-in shader kinds by shader id ("basic", "phong", "physical", "depth", "distanceRGBA", "points", "sprite"
// are the ones the materials select; ten more are defined for completeness). The program cache clones an entry's
// uniforms for every new program of a material of that kind. Built on first use and never changed afterwards.
class ShaderLib {
 public:
  ShaderLib() = delete;

  // The entry of a shader id, or null when the library has none (the caller then falls back to the material's own
  // shaders and uniforms). "standard" is the very entry that `standard()` returns.
  static const ShaderLibEntry* get(const std::string& id);
  // The 17 shader ids, in the order the library lists them.
  static const std::vector<std::string>& ids();
  // The standard material's definition, which the "standard" id names and whose uniforms "physical" extends.
  static const ShaderLibEntry& standard();
};

}  // namespace terravox::engine
