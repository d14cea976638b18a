/*
 * Turns a reference written in a model file into an address under the caller's base, or throws
 * std::invalid_argument before anything is fetched. resolveModelUri checks the whole text first:
 * characters, leading slashes, schemes and percent escapes. Only then does it walk the segments
 * and join them to base.
 */
#include "terravox/addons/loaders/detail/ModelUri.h"

#include <cctype>
#include <stdexcept>
#include <vector>

namespace terravox::addons::detail {

namespace {

// The message quotes the uri as written, not as it reads after backslashes are converted.
[[noreturn]] void refuse(std::string_view uri, std::string_view reason) {
  std::string message = "Refused URI \"";
  message += uri;
  message += "\": ";
  message += reason;
  throw std::invalid_argument(message);
}

// A scheme is letters, digits, "+", "-" and "." after a first letter, ended by ":" before any "/". A colon later
// in the path ("./a:b.bin") is part of a file name.
bool hasScheme(std::string_view path) {
  const size_t colon = path.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const size_t slash = path.find('/');
  if (slash != std::string_view::npos && slash < colon) return false;
  if (!std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Matches %2e, %2f and %5c in either letter case; a "%" among the last two characters is not
// examined.
bool hasEncodedSeparatorOrDot(std::string_view path) {
  for (size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i] != '%') continue;
    const char hi = path[i + 1];
    const auto lo = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i + 2])));
    if ((hi == '2' && (lo == 'e' || lo == 'f')) || (hi == '5' && lo == 'c')) return true;
  }
  return false;
}

}  // namespace

std::string resolveModelUri(std::string_view base, std::string_view uri) {
  // Checked before the emptiness and character checks, so a data address is returned whatever
  // characters it holds.
  if (uri.starts_with("data:")) return std::string(uri);
  if (uri.empty()) refuse(uri, "empty");

  std::string path(uri);
  for (char& c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) refuse(uri, "control character");
    // Converted before the prefix checks, so "\\host" is refused as a network path and "\a" as
    // absolute.
    if (c == '\\') c = '/';
  }
  if (path.starts_with("//")) refuse(uri, "a network path is not allowed");
  if (path.starts_with('/')) refuse(uri, "an absolute path is not allowed");
  if (hasScheme(path)) refuse(uri, "only data: addresses and relative paths are allowed");
  if (hasEncodedSeparatorOrDot(path)) refuse(uri, "percent-encoded \".\", \"/\" or \"\\\" is not allowed");

  // Example: "a/./b/../c" keeps a and c, giving base + "a/c"; "../x" is refused at its first
  // segment.
  std::vector<std::string_view> segments;
  std::string_view rest(path);
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      if (segments.empty()) refuse(uri, "leaves the model's folder");
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (segments.empty()) refuse(uri, "names no file");

  // base is copied unchanged; no "/" is inserted between it and the first segment.
  std::string result(base);
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) result += '/';
    result += segments[i];
  }
  return result;
}

}  // namespace terravox::addons::detail
