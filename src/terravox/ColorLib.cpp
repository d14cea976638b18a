/*
 * Maps names to palette colours by a weighted sum of their UTF-16 code units, and parses
 * hexadecimal colour texts.
 */
#include "terravox/ColorLib.h"

#include <charconv>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/Utf8.h"

namespace terravox {

uint32_t ColorLib::colorFromText(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // findInvalidUtf8 returns the length when every byte is valid. Once this passes, the decoding
  // below can read each continuation byte without a bounds check.
  const size_t bad = platform::findInvalidUtf8(std::span<const uint8_t>(bytes, text.size()));
  if (bad != text.size()) {
    throw std::invalid_argument("ColorLib: the name is not well-formed UTF-8 at byte " + std::to_string(bad));
  }
  // Kept mod 9 as it grows, so no name is long enough to overflow it.
  uint64_t sum = 0;
  uint64_t position = 0;
  auto addUnit = [&](uint32_t unit) {
    // Keeping the weight mod 9 changes nothing, because a weight of 9 is already 0 mod 9. A unit
    // is at most 0xFFFF and a weight at most 8, so the product stays small. "Ab" gives (65·1 +
    // 98·2) mod 9 = 0, which is palette[0].
    position = (position + 1) % 9;
    sum = (sum + unit * position) % 9;
  };
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = bytes[i];
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
    i += length;
    if (cp < 0x10000) {
      addUnit(cp);
    } else {
      addUnit(0xD800 + ((cp - 0x10000) >> 10));
      addUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return palette[sum];
}

std::shared_ptr<engine::Color> ColorLib::colorFromHexString(std::string_view text) {
  std::string digits;
  for (char c : text) {
    // Every "#" is dropped, wherever it stands.
    if (c != '#') digits.push_back(c);
  }
  uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  // Only base-16 digits are parsed: no sign, no "0x" prefix, nothing after the number. A value
  // past 64 bits is an error too.
  const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
  if (digits.empty() || error != std::errc() || stop != end) {
    throw std::invalid_argument("ColorLib: \"" + std::string(text) + "\" is not a hexadecimal colour");
  }
  // Only the low 24 bits are kept: "1FF8000" gives 0xFF8000.
  return std::make_shared<engine::Color>(engine::Color::fromHex(static_cast<int64_t>(value & 0xFFFFFF)));
}

}  // namespace terravox
