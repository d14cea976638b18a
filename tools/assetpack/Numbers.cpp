/*
 * Formats doubles with std::to_chars and writes JSON text through its own recursive walk, so every
 * number in the output, at any depth, goes through formatNumber.
 */
#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace assetpack {

std::string formatNumber(double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("formatNumber: the value is not finite");
  if (value == 0.0) return "0";  // also folds -0
  char buffer[32];
  // With no format given, to_chars writes the shortest text that reads back to the same double,
  // for example 0.1 as "0.1" and 1e21 as "1e+21". Any such text fits in 32 chars.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string formatRounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Example: 1.23456 with 2 decimals scales to 123.456, rounds to 123 and gives "1.23". -0.001
  // rounds to -0, which prints as "0".
  return formatNumber(std::round(value * scale) / scale);
}

namespace {

void append(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += Json(key).dump();
        out += ':';
        append(out, item);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        append(out, item);
      }
      out += ']';
      break;
    }
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Json::value_t::number_float: {
      // A real stays a real when read back: whole values keep a ".0".
      const std::string text = formatNumber(value.get<double>());
      out += text;
      // Example: 2.0 formats as "2" and becomes "2.0", while "1e+21" already reads as a real and
      // stays as it is.
      if (text.find_first_of(".eE") == std::string::npos) out += ".0";
      break;
    }
    default:
      // strings, booleans and null carry no numbers; nlohmann's escaping is host independent
      out += value.dump();
      break;
  }
}

}  // namespace

std::string toJsonText(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace assetpack
