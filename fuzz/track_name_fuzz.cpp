// Feeds arbitrary text to the track-name parser of property bindings. A clean refusal is a std::invalid_argument;
// a crash, a sanitizer report or a hang is a finding. On short ASCII inputs the result must also equal that of
// std::regex on the track-name pattern
//   ^((?:[^\[\]\.:\/]+[\/:])*)([^\[\]:\/]+)?(?:\.([^\[\]\.:\/]+)(?:\[(.+)\])?)?\.([^\[\]\.:\/]+)(?:\[(.+)\])?$
// followed by the move of a trailing ".material", ".materials" or ".bones" of the node name into the object name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "terravox/engine/animation/TrackNameParser.h"

namespace {

using terravox::engine::TrackNameParser;

std::optional<TrackNameParser::Parsed> regexParse(const std::string& name) {
  static const std::regex track(
      R"(^((?:[^\[\]\.:\/]+[\/:])*)([^\[\]:\/]+)?(?:\.([^\[\]\.:\/]+)(?:\[(.+)\])?)?\.([^\[\]\.:\/]+)(?:\[(.+)\])?$)");
  std::smatch match;
  if (!std::regex_search(name, match, track)) return std::nullopt;
  const auto group = [&](int i) -> std::optional<std::string> {
    return match[i].matched ? std::optional(match[i].str()) : std::nullopt;
  };
  TrackNameParser::Parsed parsed{group(2), group(3), group(4), group(5), group(6)};
  if (parsed.nodeName) {
    const size_t lastDot = parsed.nodeName->rfind('.');
    if (lastDot != std::string::npos) {
      const std::string last = parsed.nodeName->substr(lastDot + 1);
      if (last == "material" || last == "materials" || last == "bones") {
        parsed.nodeName = parsed.nodeName->substr(0, lastDot);
        parsed.objectName = last;
      }
    }
  }
  return parsed;
}

bool same(const TrackNameParser::Parsed& a, const TrackNameParser::Parsed& b) {
  return a.nodeName == b.nodeName && a.objectName == b.objectName && a.objectIndex == b.objectIndex &&
         a.propertyName == b.propertyName && a.propertyIndex == b.propertyIndex;
}

// Short ASCII names without NUL: the backtracking reference stays fast, and "." means the same on both sides.
bool comparable(const std::string& name) {
  if (name.size() > 64) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::optional<TrackNameParser::Parsed> parsed;
  try {
    parsed = TrackNameParser::parse(name);
  } catch (const std::invalid_argument&) {
  }
  const std::string sanitized = TrackNameParser::sanitizeNodeName(name);
  static_cast<void>(sanitized);
  if (comparable(name)) {
    const std::optional<TrackNameParser::Parsed> expected = regexParse(name);
    if (parsed.has_value() != expected.has_value()) std::abort();
    if (parsed && !same(*parsed, *expected)) std::abort();
  }
  return 0;
}
