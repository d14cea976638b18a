/*
 * Splits a "data:" address into its base64 flag and payload, and decodes base64 text (standard or
 * URL-safe alphabet) into bytes. Decoding trims up to two trailing '=', checks the length, then
 * shifts six bits per character into a small buffer and emits a byte whenever eight bits are held.
 * Errors are thrown as std::invalid_argument naming the character offset.
 */
#include "terravox/engine/loaders/detail/DataUri.h"

#include <stdexcept>

namespace terravox::engine::detail {

std::optional<DataUri> parseDataUri(std::string_view address) {
  static constexpr std::string_view kScheme = "data:";
  static constexpr std::string_view kMarker = ";base64";
  if (!address.starts_with(kScheme)) return std::nullopt;
  // A line break anywhere rejects the whole address.
  if (address.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  // Only the first comma after the scheme splits, so commas inside the data stay in it.
  const size_t comma = address.find(',', kScheme.size());
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view header = address.substr(kScheme.size(), comma - kScheme.size());
  // Example: "data:image/png;base64,AAAA" gives header "image/png;base64", so base64 is true and
  // data is "AAAA".
  return DataUri{header.ends_with(kMarker), std::string(address.substr(comma + 1))};
}

namespace {

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

[[noreturn]] void invalidBase64(size_t offset) {
  throw std::invalid_argument("Invalid base64 data at offset " + std::to_string(offset));
}

}  // namespace

std::vector<uint8_t> decodeBase64(std::string_view text) {
  size_t end = text.size();
  // Up to two '=' may pad the last group to four characters.
  size_t padding = 0;
  while (end > 0 && text[end - 1] == '=' && padding < 2) {
    --end;
    ++padding;
  }
  // With padding the whole text must be a multiple of four: "QQ==" passes, "QQ=" fails at offset
  // 2.
  if (padding > 0 && text.size() % 4 != 0) invalidBase64(end);
  // One leftover character holds six bits, too few for a byte: "QUJDR" fails at offset 4.
  if (end % 4 == 1) invalidBase64(end - 1);

  std::vector<uint8_t> bytes;
  bytes.reserve(end / 4 * 3 + 2);
  uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < end; ++i) {
    const int digit = base64Digit(text[i]);
    if (digit < 0) invalidBase64(i);
    // Example "QQ": 16, then 16<<6|16 = 1040 with 12 bits; 1040>>4 = 65 is pushed and the 4
    // leftover bits are dropped. At most 14 bits are ever held.
    buffer = (buffer << 6) | static_cast<uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  return bytes;
}

}  // namespace terravox::engine::detail
