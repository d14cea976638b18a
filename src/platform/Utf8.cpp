/*
 * Validates and converts byte buffers to UTF-8 text. `findInvalidUtf8` walks the sequences once
 * and reports the offset of the first bad one. `decodeUtf8` uses it to guard a plain copy.
 * `decodeLatin1` needs no check, because every byte value is a code point and is re-encoded as
 * such.
 */
#include "platform/Utf8.h"

#include <stdexcept>

namespace platform {

size_t findInvalidUtf8(std::span<const uint8_t> bytes) {
  const size_t size = bytes.size();
  size_t i = 0;
  while (i < size) {
    const uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    // The allowed range of the second byte depends on the lead byte: this is what rules out overlong forms,
    // surrogates (U+D800..U+DFFF) and code points above U+10FFFF.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    // Leads C0 and C1 could only encode overlong ASCII, and F5–FF only values above U+10FFFF. They
    // fall to the `else`, together with stray continuation bytes 80–BF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // A sequence cut off by the end of the buffer reports its lead's offset: "E2 82" gives 0.
    if (i + 1 >= size || bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (size_t k = 2; k < length; ++k) {
      if (i + k >= size || bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return i;
    }
    i += length;
  }
  return size;
}

std::string decodeUtf8(std::span<const uint8_t> bytes) {
  const size_t bad = findInvalidUtf8(bytes);
  if (bad != bytes.size()) {
    throw std::invalid_argument("Malformed UTF-8 text: invalid byte sequence at offset " + std::to_string(bad));
  }
  return std::string(bytes.begin(), bytes.end());
}

std::string decodeLatin1(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const uint8_t byte : bytes) {
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      // Bytes 0x80–0xFF take two bytes: 0xE9 becomes C3 A9, that is 0xC0 | 3 followed by 0x80 |
      // 0x29.
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

}  // namespace platform
