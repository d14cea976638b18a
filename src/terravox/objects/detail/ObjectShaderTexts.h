#pragma once

#include <span>
#include <string_view>

namespace terravox::detail {

// One embedded .glsl file of the shader effects: its name (the file name without ".glsl") and its text.
struct ObjectShaderText {
  std::string_view name;
  std::string_view text;
};

// Every embedded effect shader; defined in the source file that the build generates from objects/*.glsl.
std::span<const ObjectShaderText> objectShaderTexts();

// The text of the named shader; throws std::out_of_range naming it when the build embedded no such file.
std::string_view objectShaderText(std::string_view name);

}  // namespace terravox::detail
