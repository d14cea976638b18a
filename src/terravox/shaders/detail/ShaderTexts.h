#pragma once

#include <span>
#include <string>
#include <string_view>

namespace terravox::detail {

// One embedded .glsl file of the game's shader effects: its name (the file name without ".glsl") and its text.
struct ShaderText {
  std::string_view name;
  std::string_view text;
};

// Every embedded shader file; defined in the source file that the build generates from src/terravox/shaders/.
std::span<const ShaderText> shaderTexts();

// The text of the named file; throws std::logic_error when the build embedded none of that name, which only a
// mistyped name in the code can cause.
std::string shaderText(std::string_view name);

}  // namespace terravox::detail
