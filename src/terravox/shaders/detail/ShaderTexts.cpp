/*
 * Finds an embedded shader's text by a linear scan of the generated table; the first entry with
 * that name wins.
 */
#include "terravox/shaders/detail/ShaderTexts.h"

#include <stdexcept>
#include <string>

namespace terravox::detail {

std::string_view shaderText(std::string_view name) {
  for (const ShaderText& shader : shaderTexts()) {
    if (shader.name == name) return shader.text;
  }
  throw std::out_of_range("no embedded shader \"" + std::string(name) + "\"");
}

}  // namespace terravox::detail
