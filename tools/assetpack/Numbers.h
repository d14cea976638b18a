#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace assetpack {

// Numbers and JSON text written the same way on every host: std::to_chars (shortest round trip, no locale).
using Json = nlohmann::ordered_json;

std::string formatNumber(double value);
// A real rounded to the given number of decimals first, so text files stay short.
std::string formatRounded(double value, int decimals);
// JSON text of the value, with every number formatted by formatNumber; compact, keys in insertion order.
std::string toJsonText(const Json& value);

}  // namespace assetpack
