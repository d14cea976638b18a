#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace terravox::engine {

// The engine's RGB colour with double components, nominally 0..1 but never clamped (light colours scaled by
// intensity go above 1). Materials, lights, fog, backgrounds, the clear colour and the model loaders use it. Made
// from another colour, a 0xRRGGBB integer or three components; there is no name parsing and no colour-space
// conversion. Same chaining conventions as the vectors. A colour can travel in a platform::Value by shared handle
// (material parameter maps, property access by name), which is why it is a DynamicObject.
class Color : public platform::DynamicObject {
 public:
  static constexpr std::string_view type = "Color";

  double r = 1;
  double g = 1;
  double b = 1;

  // White.
  constexpr Color() = default;
  template <std::integral T>
  requires(!std::same_as<T, bool>) explicit Color(T hex) { setHex(static_cast<int64_t>(hex)); }
  constexpr Color(double r, double g, double b) : r(r), g(g), b(b) {}
  // set(value) on white: null stays white, an integer is a hex value, anything else throws.
  explicit Color(const platform::Value& value) { set(value); }

  Color& set(const Color& color) { return copy(color); }
  template <std::integral T>
  requires(!std::same_as<T, bool>) Color& set(T hex) { return setHex(static_cast<int64_t>(hex)); }
  // Null leaves the colour unchanged, an integer goes to setHex and a colour held by the value is copied; any other
  // kind throws std::invalid_argument
  // " Color set use not support type <type> value: <value> " and changes nothing.
  Color& set(const platform::Value& value);
  // The bytes of 0xRRGGBB, each divided by 255; bits above the 24 colour bits are ignored.
  Color& setHex(int64_t hex);
  Color& setRGB(double newR, double newG, double newB) {
    r = newR;
    g = newG;
    b = newB;
    return *this;
  }
  static Color fromHex(int64_t hex) { return Color(0.0, 0.0, 0.0).setHex(hex); }

  // Components times 255, truncated toward zero, combined as (R << 16) ^ (G << 8) ^ B without clamping. Throws
  // std::invalid_argument when a component is NaN or infinite. The colour-space name changes nothing.
  int64_t getHex(std::string_view colorSpace = "srgb") const;

  Color& copy(const Color& c) { return setRGB(c.r, c.g, c.b); }
  Color clone() const { return *this; }
  Color& add(const Color& c) { return setRGB(r + c.r, g + c.g, b + c.b); }
  Color& multiplyScalar(double s) { return setRGB(r * s, g * s, b * s); }

  // Reads r, g, b from array[offset ..]; too short throws std::out_of_range after what could be read was set.
  Color& fromArray(std::span<const double> array, size_t offset = 0);
  Color& fromArray(std::span<const float> array, size_t offset = 0);
  // A new list [r, g, b].
  std::vector<double> toArray() const { return {r, g, b}; }
  // Writes r, g, b at offset; the list is never grown, too short throws std::out_of_range.
  std::span<double> toArray(std::span<double> array, size_t offset = 0) const;
  std::span<float> toArray(std::span<float> array, size_t offset = 0) const;
  int64_t toJSON() const { return getHex(); }
};

}  // namespace terravox::engine
