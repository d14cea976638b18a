#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "terravox/engine/math/Color.h"

namespace terravox {

// Colours for the game's texts: a fixed colour per character name, so that the same speaker always talks in the
// same colour, and engine colours from the hexadecimal texts of the scene configuration. Text colours are 32-bit
// ARGB as the text renderer takes them; engine colours are the engine's shared `Color` objects. All static and
// stateless. Both throw std::invalid_argument: `colorFromText` for text that is not well-formed UTF-8,
// `colorFromHexString` for text that is not a hexadecimal number once its "#" characters are gone.
class ColorLib {
 public:
  // Yellow, red, white, light blue, light green, orange, white at 38 % opacity, amber, purple.
  static constexpr std::array<uint32_t, 9> palette = {0xFFFFEB3B, 0xFFF44336, 0xFFFFFFFF, 0xFF40C4FF, 0xFF8BC34A,
                                                      0xFFFF9800, 0x61FFFFFF, 0xFFFFD740, 0xFFE040FB};

  // The palette entry (sum of the text's UTF-16 code units, each times its position from 1) mod 9.
  static uint32_t colorFromText(std::string_view text);
  // "#FF8000" and "ff8000" alike: red from bits 16 to 23, green from 8 to 15, blue from 0 to 7; higher bits are
  // ignored.
  static std::shared_ptr<engine::Color> colorFromHexString(std::string_view text);
};

}  // namespace terravox
