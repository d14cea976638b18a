#pragma once

#include <span>
#include <string_view>

namespace terravox::engine::detail {

// One embedded .glsl file: its name (the file name without ".glsl") and its text.
struct ShaderChunkText {
  std::string_view name;
  std::string_view text;
};

// Every embedded chunk; defined in the source file that the build generates from renderers/shaders/chunks/.
std::span<const ShaderChunkText> shaderChunkTexts();

}  // namespace terravox::engine::detail
