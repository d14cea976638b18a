#include "terravox/engine/math/Vector2.h"

#include <stdexcept>

#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/detail/ListRange.h"

namespace terravox::engine {

namespace {

double floorChecked(double value) {
  // The integer conversion throws for NaN and infinities; the floor itself stays a double.
  Number::doubleToInt(value);
  return std::floor(value);
}

}  // namespace

Vector2& Vector2::floor() {
  x = floorChecked(x);
  y = floorChecked(y);
  return *this;
}

Vector2& Vector2::fromArray(std::span<const double> array, size_t offset) {
  detail::readEntries(array, offset, {&x, &y});
  return *this;
}

Vector2& Vector2::fromArray(std::span<const float> array, size_t offset) {
  detail::readEntries(array, offset, {&x, &y});
  return *this;
}

std::span<double> Vector2::toArray(std::span<double> array, size_t offset) const {
  return detail::writeEntries(array, offset, {x, y});
}

std::span<float> Vector2::toArray(std::span<float> array, size_t offset) const {
  return detail::writeEntries(array, offset, {x, y});
}

platform::ValueMap Vector2::toJson() const {
  return platform::ValueMap{{"x", x}, {"y", y}};
}

namespace {

double floatComponent(const BaseBufferAttribute& attribute, size_t index, size_t component) {
  const Number value = attribute.requireComponent(index, component);
  if (!value.isDouble()) {
    throw std::invalid_argument("Vector2.fromBufferAttribute: " + attribute.type + " holds integers, not doubles");
  }
  return value.toDouble();
}

}  // namespace

Vector2& Vector2::fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index) {
  x = floatComponent(attribute, index, 0);
  y = floatComponent(attribute, index, 1);
  return *this;
}

}  // namespace terravox::engine
