#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Value.h"

namespace terravox::engine {

// Address and text helpers of the model loaders: the glTF loader resolves the addresses its file refers to,
// finds its own base address and decodes its JSON text with them.
class LoaderUtils {
 public:
  // The bytes as UTF-8 text; malformed UTF-8 throws std::invalid_argument.
  static std::string decodeText(std::span<const uint8_t> bytes);

  // Everything up to and including the last "/", or "./" when there is none.
  static std::string extractUrlBase(const std::string& url);

  // `url` relative to `path`: a url that is not text, or empty, gives the empty text; absolute http(s) and
  // protocol-relative urls, data: and blob: urls come back unchanged; everything else is `path` + `url`. A url
  // beginning with "/" against an http(s) path is joined to the path's origin only (and a debug line is printed).
  static std::string resolveURL(const platform::Value& url, const std::string& path);
};

}  // namespace terravox::engine
