#pragma once

#include <span>
#include <string_view>

namespace terravox::detail {

// One embedded .glsl file of the shader definitions: its name (the file name without ".glsl") and its text.
struct ShaderText {
  std::string_view name;
  std::string_view text;
};

// Every embedded shader of the definitions; defined in the source file that the build generates from shaders/*.glsl.
std::span<const ShaderText> shaderTexts();

// The text of the named shader; throws std::out_of_range naming it when the build embedded no such file.
std::string_view shaderText(std::string_view name);

}  // namespace terravox::detail
