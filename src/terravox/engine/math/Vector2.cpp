/*
 * Vector2's out-of-line members: the checked floor, array reads and writes through the shared
 * list-range helpers, and the keyed map form.
 */
#include "terravox/engine/math/Vector2.h"

#include <stdexcept>

#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

namespace {

// The converted value is discarded; the call only throws on values it cannot convert.
double floorChecked(double value) {
  // The integer conversion throws for NaN and infinities; the floor itself stays a double.
  Number::doubleToInt(value);
  return std::floor(value);
}

}  // namespace

Vector2& Vector2::floor() {
  // x is stored before y is checked, so a failure on y leaves x floored.
  x = floorChecked(x);
  y = floorChecked(y);
  return *this;
}

Vector2& Vector2::fromArray(std::span<const double> array, size_t offset) {
  // readEntries checks the range and fills x then y from array[offset] and array[offset + 1].
  detail::readEntries(array, offset, {&x, &y});
  return *this;
}

Vector2& Vector2::fromArray(std::span<const float> array, size_t offset) {
  detail::readEntries(array, offset, {&x, &y});
  return *this;
}

std::span<double> Vector2::toArray(std::span<double> array, size_t offset) const {
  // The span is never grown; the returned span is whatever writeEntries gives back.
  return detail::writeEntries(array, offset, {x, y});
}

std::span<float> Vector2::toArray(std::span<float> array, size_t offset) const {
  return detail::writeEntries(array, offset, {x, y});
}

// Keyed form for the platform value system, unlike the positional list of toJSON.
platform::ValueMap Vector2::toJson() const {
  return platform::ValueMap{{"x", x}, {"y", y}};
}

}  // namespace terravox::engine
