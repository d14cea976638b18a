/*
 * Reads saved values through the persistence store and converts them leniently. A null value gives
 * the fallback silently. A value of the wrong kind is printed with its key and JSON and also gives
 * the fallback.
 */
#include "kelvara3d/world/detail/SavedValues.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "platform/Console.h"
#include "terravox/Persistence.h"

namespace kelvara3d::detail::saved {

platform::Future<platform::Value> read(std::string key, platform::Value fallback) {
  return terravox::Persistence::get(std::move(key), std::move(fallback));
}

double number(const std::string& key, const platform::Value& value, double fallback) {
  if (value.isNull()) return fallback;
  if (value.isDouble() || value.isInt()) {
    const double number = value.asDouble();
    if (std::isfinite(number)) return number;
  } else if (value.isString()) {
    const std::string& text = value.asString();
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The parse must consume the whole text. "12.5" gives 12.5, while "12px" stops at 'p' and is
    // reported. "inf" and "nan" parse but fail the finite check.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(number)) {
      return number;
    }
  }
  platform::Console::print("saved \"" + key + "\" is not a number: " + value.toJson());
  return fallback;
}

bool flag(const std::string& key, const platform::Value& value, bool fallback) {
  if (value.isNull()) return fallback;
  if (value.isBool()) return value.asBool();
  platform::Console::print("saved \"" + key + "\" is not true or false: " + value.toJson());
  return fallback;
}

bool onTheMap(double x, double y) {
  // A NaN coordinate fails every comparison, so it counts as off the map. (700, 650) is on the
  // map, (700.5, 0) is not.
  return x >= 0 && x <= 700 && y >= 0 && y <= 650;
}

platform::Future<double> readNumber(std::string key, double fallback) {
  // The fallback doubles as the read's default, so an absent key comes back as the fallback and
  // passes `number` unchanged.
  auto reading = read(key, fallback);
  const platform::Value value = co_await reading;
  co_return number(key, value, fallback);
}

platform::Future<bool> readFlag(std::string key, bool fallback) {
  auto reading = read(key, fallback);
  const platform::Value value = co_await reading;
  co_return flag(key, value, fallback);
}

}  // namespace kelvara3d::detail::saved
