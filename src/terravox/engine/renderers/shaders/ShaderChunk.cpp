/*
 * Builds a name-to-text map from the embedded chunk texts once, on first call, and answers lookups
 * and name listings from it; std::map keeps the names sorted, which names() relies on.
 */
#include "terravox/engine/renderers/shaders/ShaderChunk.h"

#include <map>

#include "terravox/engine/renderers/shaders/detail/ShaderChunkTexts.h"

namespace terravox::engine {

namespace {

const std::map<std::string, std::string, std::less<>>& chunks() {
  // A function-local static is initialised once even with concurrent first callers; std::less<>
  // lets find take a string_view without building a std::string, and on a duplicate name emplace
  // keeps the first text.
  static const std::map<std::string, std::string, std::less<>> table = [] {
    std::map<std::string, std::string, std::less<>> built;
    for (const detail::ShaderChunkText& text : detail::shaderChunkTexts()) {
      built.emplace(std::string(text.name), std::string(text.text));
    }
    return built;
  }();
  return table;
}

}  // namespace

const std::string* ShaderChunk::get(std::string_view name) {
  const auto& table = chunks();
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}

std::vector<std::string> ShaderChunk::names() {
  std::vector<std::string> out;
  for (const auto& [name, text] : chunks()) out.push_back(name);
  return out;
}

}  // namespace terravox::engine
