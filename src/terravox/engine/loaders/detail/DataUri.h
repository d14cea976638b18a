#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terravox::engine::detail {

// The parts of a "data:[type][;base64],data" address that the file loader uses.
struct DataUri {
  bool base64 = false;
  // Everything after the first comma, as written.
  std::string data;
};

// The parts of `address`, or none when it is no data address. Like the pattern "^data:(.*?)(;base64)?,(.*)$"
// (where '.' matches no line break): the address starts with "data:" and holds no line break; the data follows
// the first comma, and ";base64" must end the text before that comma.
std::optional<DataUri> parseDataUri(std::string_view address);

// Decodes base64 (standard or URL-safe alphabet, padding optional); throws std::invalid_argument on any other
// character or a length no encoder makes.
std::vector<uint8_t> decodeBase64(std::string_view text);

}  // namespace terravox::engine::detail
