/*
 * Formats 16 random bytes as UUID text. v4 draws bytes from its source, stamps the version and
 * variant bits, then hands them to unparse, which looks up each byte's two hex digits in a table
 * built at compile time.
 */
#include "terravox/engine/math/Uuid.h"

#include <stdexcept>

#include "terravox/engine/math/UuidUtil.h"

namespace terravox::engine {

namespace {

// Two lower-case hexadecimal digits per byte value, so that no byte is formatted as a number.
struct ByteToHex {
  char digits[256][2];
  constexpr ByteToHex() : digits() {
    constexpr char hex[] = "0123456789abcdef";
    for (int i = 0; i < 256; ++i) {
      digits[i][0] = hex[i >> 4];
      digits[i][1] = hex[i & 15];
    }
  }
};
constexpr ByteToHex byteToHex;

}  // namespace

std::string Uuid::v4() {
  // The source is set lazily, so the first v4 call picks UuidUtil::mathRNG.
  if (source_ == nullptr) source_ = &UuidUtil::mathRNG;
  std::array<uint8_t, 16> bytes = source_();
  // Keeps the low nibble and sets the high nibble to 4.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  // Keeps the low six bits and forces the top two bits to 10.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return unparse(bytes);
}

std::string Uuid::unparse(std::span<const uint8_t> bytes) {
  if (bytes.size() != 16) throw std::invalid_argument("The provided buffer needs to have a length of 16.");
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.append(byteToHex.digits[bytes[i]], 2);
  }
  return text;
}

}  // namespace terravox::engine
