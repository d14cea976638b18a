#include "terravox/shaders/detail/ShaderTexts.h"

#include <stdexcept>

namespace terravox::detail {

std::string shaderText(std::string_view name) {
  for (const ShaderText& text : shaderTexts()) {
    if (text.name == name) return std::string(text.text);
  }
  throw std::logic_error("no embedded shader named " + std::string(name));
}

}  // namespace terravox::detail
