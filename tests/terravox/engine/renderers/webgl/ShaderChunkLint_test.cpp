// Checks of the shader library's texts that need no GL: the set of keys, include lines that resolve, no text
// redeclaring what the program prefix declares, and no identifier that the count replacement would corrupt.
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/renderers/shaders/ShaderChunk.h"

namespace terravox::engine {
namespace {

std::vector<std::string> identifiers(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isalpha(c) || c == '_') {
      size_t end = i;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
      out.push_back(text.substr(i, end - i));
      i = end;
    } else if (std::isdigit(c)) {
      while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

TEST(ShaderChunkLintTest, TheLibraryHoldsExactlyTheKnownKeys) {
  const auto names = ShaderChunk::names();
  EXPECT_EQ(names.size(), 137u);
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  for (const char* expected : {"common", "packing", "output_fragment", "meshbasic_vert", "meshbasic_frag",
                               "points_vert", "sprite_frag", "depth_frag", "distanceRGBA_vert", "colorspace_fragment",
                               "encodings_pars_fragment", "morphcolor_vertex", "worldpos_vertex"}) {
    EXPECT_TRUE(unique.contains(expected)) << expected;
  }
}

// The fragment prefix declares only the view matrix, camera position and projection kind, so fragment texts may
// declare the other matrices they need; texts of either stage (common, bsdfs, ...) are held to the vertex list.
TEST(ShaderChunkLintTest, EveryIncludeNamesAKeyAndNothingRedeclaresThePrefix) {
  const std::regex include(R"(^[ \t]*#include +<([^>]*)>)", std::regex::multiline);
  const std::regex vertexPrefixDeclaration(
      R"(\b(uniform|attribute)\s+\w+\s+(modelMatrix|modelViewMatrix|projectionMatrix|viewMatrix|normalMatrix|)"
      R"(cameraPosition|isOrthographic|position|normal|uv|tangent|color|skinIndex|skinWeight)\s*;)");
  const std::regex fragmentPrefixDeclaration(R"(\buniform\s+\w+\s+(viewMatrix|cameraPosition|isOrthographic)\s*;)");
  const auto endsWith = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  for (const std::string& name : ShaderChunk::names()) {
    SCOPED_TRACE(name);
    const std::string& text = *ShaderChunk::get(name);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
      EXPECT_NE(ShaderChunk::get((*it)[1].str()), nullptr) << (*it)[1].str();
    }
    const bool fragmentOnly = endsWith(name, "_fragment") || endsWith(name, "_frag");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, fragmentOnly ? fragmentPrefixDeclaration : vertexPrefixDeclaration))
        << found.str();
  }
}

TEST(ShaderChunkLintTest, NoIdentifierContainsAReplacedCountWord) {
  const std::vector<std::string> words = {
      "NUM_DIR_LIGHTS",        "NUM_SPOT_LIGHTS",        "NUM_RECT_AREA_LIGHTS",    "NUM_POINT_LIGHTS",
      "NUM_HEMI_LIGHTS",       "NUM_DIR_LIGHT_SHADOWS",  "NUM_SPOT_LIGHT_SHADOWS",  "NUM_POINT_LIGHT_SHADOWS",
      "NUM_CLIPPING_PLANES",   "UNION_CLIPPING_PLANES"};
  for (const std::string& name : ShaderChunk::names()) {
    SCOPED_TRACE(name);
    for (const std::string& identifier : identifiers(*ShaderChunk::get(name))) {
      for (const std::string& word : words) {
        if (identifier != word) {
          EXPECT_EQ(identifier.find(word), std::string::npos) << identifier;
        }
      }
    }
  }
}

}  // namespace
}  // namespace terravox::engine
