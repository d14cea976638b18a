// Feeds arbitrary text to the shader-source scanners of program assembly: include expansion (over a small chunk
// library that has nesting, a chunk that includes itself and two that include each other) and loop unrolling.
// A clean refusal is a ShaderIncludeError; a crash, a sanitizer report, a hang or a leak is a finding. On short
// ASCII inputs the results must also equal those of std::regex on the two patterns the scanners stand for:
//   include: [ \t]*#include +<([\w\d./]+)>
//   unroll:  #pragma unroll_loop_start\s+for\s*\(\s*int\s+i\s*=\s*(\d+)\s*;\s*i\s*<\s*(\d+)\s*;\s*i\s*\+\+\s*\)\s*
//            {([\s\S]+?)}\s+#pragma unroll_loop_end
// (every include replaced by its chunk, expanded first; every loop by its body once per index, "[ i ]" written as
// "[<index>]" and UNROLLED_LOOP_INDEX as the index).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "terravox/engine/renderers/webgl/detail/ShaderSourceText.h"

namespace {

using terravox::engine::detail::ShaderIncludeError;

const std::map<std::string, std::string, std::less<>>& library() {
  static const std::map<std::string, std::string, std::less<>> chunks = {
      {"a", "A"},
      {"b", "B\t#include <a>b"},
      {"c.d/e_1", "  #include  <b>\n#include <a>"},
      {"self", "x#include <self>"},
      {"ping", "#include <pong>"},
      {"pong", "y #include <ping>"},
  };
  return chunks;
}

const std::string* lookup(std::string_view name) {
  const auto found = library().find(name);
  return found == library().end() ? nullptr : &found->second;
}

// Include expansion with std::regex; none when the scanner must refuse (unknown chunk, a chunk inside itself).
std::optional<std::string> regexIncludes(const std::string& text, std::vector<std::string>& open) {
  static const std::regex include(R"([ \t]*#include +<([\w\d./]+)>)");
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    for (const std::string& outer : open) {
      if (outer == name) return std::nullopt;
    }
    const std::string* chunk = lookup(name);
    if (!chunk) return std::nullopt;
    out.append(last, (*it)[0].first);
    open.push_back(name);
    const std::optional<std::string> expanded = regexIncludes(*chunk, open);
    open.pop_back();
    if (!expanded) return std::nullopt;
    out += *expanded;
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

std::string regexUnroll(const std::string& text) {
  static const std::regex loop(
      R"(#pragma unroll_loop_start\s+for\s*\(\s*int\s+i\s*=\s*(\d+)\s*;\s*i\s*<\s*(\d+)\s*;\s*i\s*\+\+\s*\)\s*\{([\s\S]+?)\}\s+#pragma unroll_loop_end)");
  static const std::regex index(R"(\[[ \t]*i[ \t]*\])");
  static const std::regex loopIndex("UNROLLED_LOOP_INDEX");
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), loop); it != std::sregex_iterator(); ++it) {
    out.append(last, (*it)[0].first);
    const long start = std::strtol((*it)[1].str().c_str(), nullptr, 10);
    const long end = std::strtol((*it)[2].str().c_str(), nullptr, 10);
    for (long i = start; i < end; ++i) {
      const std::string n = std::to_string(i);
      out += std::regex_replace(std::regex_replace((*it)[3].str(), index, "[" + n + "]"), loopIndex, n);
    }
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

// Short ASCII texts whose loop bounds have at most three digits: small enough for the backtracking reference, and
// ASCII so that \w and \s mean the same on both sides.
bool comparable(std::string_view text) {
  if (text.size() > 200) return false;
  size_t digits = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits > 3) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> included;
  try {
    included = terravox::engine::detail::resolveIncludes(text, lookup);
  } catch (const ShaderIncludeError&) {
  }
  const std::string unrolled = terravox::engine::detail::unrollLoops(text);
  if (comparable(text)) {
    std::vector<std::string> open;
    if (included != regexIncludes(text, open)) std::abort();
    if (unrolled != regexUnroll(text)) std::abort();
  }
  return 0;
}
