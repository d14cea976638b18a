/*
 * Finds an embedded shader text by a linear scan of the generated table. The first matching name
 * wins, and an unknown name throws std::out_of_range.
 */
#include "terravox/objects/detail/ObjectShaderTexts.h"

#include <stdexcept>
#include <string>

namespace terravox::detail {

std::string_view objectShaderText(std::string_view name) {
  for (const ObjectShaderText& shader : objectShaderTexts()) {
    if (shader.name == name) return shader.text;
  }
  throw std::out_of_range("no embedded shader \"" + std::string(name) + "\"");
}

}  // namespace terravox::detail
