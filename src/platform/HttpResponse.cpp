/*
 * Looks up reply headers by name without regard to case, reads the charset parameter of the
 * Content-Type header, and turns the body into UTF-8 text by that character set. text() asks
 * charset(), which asks header(); lowerCase and trim serve only this parsing.
 */
#include "platform/HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/Utf8.h"

namespace platform {

namespace {

std::string lowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string HttpResponse::header(std::string_view name) const {
  const std::string wanted = lowerCase(name);
  for (const auto& [key, value] : headers) {
    // Names are lowered on both sides, so "content-type" finds "Content-Type"; the first match
    // wins when a header repeats.
    if (lowerCase(key) == wanted) return value;
  }
  return {};
}

std::string HttpResponse::charset() const {
  const std::string contentType = header("Content-Type");
  std::string_view rest(contentType);
  // Parameters follow the media type, each after a ';': "text/plain; charset=utf-8".
  for (size_t semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
    // Dropping everything up to the semicolon makes the next find look only at later parameters:
    // for "text/html; q=1; Charset=\"UTF-8\"" the first round skips "q=1" and the second gives
    // "utf-8".
    rest.remove_prefix(semicolon + 1);
    std::string_view parameter = trim(rest.substr(0, rest.find(';')));
    const size_t equals = parameter.find('=');
    // A parameter without '=' is skipped, not an error.
    if (equals == std::string_view::npos || lowerCase(trim(parameter.substr(0, equals))) != "charset") continue;
    std::string_view value = trim(parameter.substr(equals + 1));
    // Quotes are stripped only when they stand at both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return lowerCase(value);
  }
  return {};
}

std::string HttpResponse::text() const {
  const std::string set = charset();
  // A reply that names no character set is read as UTF-8.
  if (set.empty() || set == "utf-8" || set == "utf8") return decodeUtf8(bodyBytes());
  if (set == "iso-8859-1" || set == "latin1" || set == "l1") return decodeLatin1(bodyBytes());
  if (set == "us-ascii" || set == "ascii") {
    for (size_t i = 0; i < body->size(); ++i) {
      if ((*body)[i] >= 0x80) {
        throw std::invalid_argument("Malformed US-ASCII text: byte above 127 at offset " + std::to_string(i));
      }
    }
    // Bytes below 128 are already valid UTF-8, so they are copied unchanged.
    return std::string(body->begin(), body->end());
  }
  throw std::runtime_error("HttpResponse: unsupported character set \"" + set + "\"");
}

}  // namespace platform
