/*
 * Converts a colour between its components and its integer, platform value and array forms. set
 * chooses its path by the kind of platform value it receives. setHex and getHex map between
 * 0xRRGGBB and the 0..1 components. The array overloads read or write three entries at an offset,
 * for both double and float lists.
 */
#include "terravox/engine/math/Color.h"

#include <stdexcept>
#include <string>

#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

Color& Color::set(const platform::Value& value) {
  if (value.isNull()) return *this;
  // Null is handled before the integer test. An integer is taken as hex, and a held Color is
  // copied component by component.
  if (value.isInt()) return setHex(value.asInt());
  // Untyped callers hand a colour over as a shared handle.
  if (const auto color = value.asObject<Color>()) return copy(*color);
  throw std::invalid_argument(" Color set use not support type " + value.typeName() + " value: " + value.toString() +
                              " ");
}

Color& Color::setHex(int64_t hex) {
  // For example, 0xff8000 gives r = 1, g = 128 / 255 ≈ 0.502 and b = 0.
  r = static_cast<double>((hex >> 16) & 255) / 255;
  g = static_cast<double>((hex >> 8) & 255) / 255;
  b = static_cast<double>(hex & 255) / 255;
  return *this;
}

// The colour-space argument is unnamed and never read. For example, r = 1, g = 0.5 and b = 0 give
// 255, 127 (127.5 truncated) and 0, so 0xff7f00.
int64_t Color::getHex(std::string_view) const {
  const int64_t red = Number::doubleToInt(r * 255);
  const int64_t green = Number::doubleToInt(g * 255);
  const int64_t blue = Number::doubleToInt(b * 255);
  // Shifts on unsigned values, so that negative or huge components wrap instead of being undefined.
  return static_cast<int64_t>((static_cast<uint64_t>(red) << 16) ^ (static_cast<uint64_t>(green) << 8) ^
                              static_cast<uint64_t>(blue));
}

Color& Color::fromArray(std::span<const double> array, size_t offset) {
  // Components are read in the order r, g, b; float entries are widened to double.
  detail::readEntries(array, offset, {&r, &g, &b});
  return *this;
}

Color& Color::fromArray(std::span<const float> array, size_t offset) {
  detail::readEntries(array, offset, {&r, &g, &b});
  return *this;
}

std::span<double> Color::toArray(std::span<double> array, size_t offset) const {
  // Writes r, g and b in that order at the offset.
  return detail::writeEntries(array, offset, {r, g, b});
}

std::span<float> Color::toArray(std::span<float> array, size_t offset) const {
  return detail::writeEntries(array, offset, {r, g, b});
}

}  // namespace terravox::engine
