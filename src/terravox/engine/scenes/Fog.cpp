/*
 * Builds linear fog from a colour object, a hex integer or a dynamic value. A null pointer or a
 * non-integer value throws std::invalid_argument naming its type before the base is built.
 */
#include "terravox/engine/scenes/Fog.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace terravox::engine {

namespace {

[[noreturn]] void throwColorType(const std::string& typeName) {
  throw std::invalid_argument(" Fog color type: " + typeName + " is not support ... ");
}

// Runs inside the member initialiser list, so FogBase never receives a null colour.
std::shared_ptr<Color> checked(std::shared_ptr<Color> color) {
  if (!color) throwColorType("Null");
  return color;
}

std::shared_ptr<Color> colorOf(const platform::Value& value) {
  if (!value.isInt()) throwColorType(value.typeName());
  return std::make_shared<Color>(Color::fromHex(value.asInt()));
}

}  // namespace

Fog::Fog(std::shared_ptr<Color> color, double near, Number far)
    : FogBase(checked(std::move(color))), near(near), far(far) {}

Fog::Fog(int64_t hex, double near, Number far)
    : FogBase(std::make_shared<Color>(Color::fromHex(hex))), near(near), far(far) {}

Fog::Fog(const platform::Value& color, double near, Number far) : FogBase(colorOf(color)), near(near), far(far) {}

// Passes the shared_ptr itself, so the first constructor keeps the very same colour object.
std::shared_ptr<Fog> Fog::clone() const {
  return std::make_shared<Fog>(color, near, far);
}

platform::ValueMap Fog::toJSON() const {
  return platform::ValueMap{{"type", "Fog"}, {"color", color->getHex()}, {"near", near}, {"far", far.toValue()}};
}

}  // namespace terravox::engine
