#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace terravox::engine {

// The named GLSL texts of the shader library: reusable chunks that shader bodies pull in with "#include <name>",
// and the whole vertex and fragment shaders of the built-in kinds ("meshbasic_vert", ...). The texts are the .glsl
// files of renderers/shaders/chunks/, embedded into the library at build time. Program source assembly resolves
// includes here, and inserts the output-encoding chunk into every fragment prefix. Read-only and built on first
// use; safe to read from any thread after that.
class ShaderChunk {
 public:
  ShaderChunk() = delete;

  // The text of a name, or null when the library has none.
  static const std::string* get(std::string_view name);
  // Every name, sorted.
  static std::vector<std::string> names();
};

}  // namespace terravox::engine
