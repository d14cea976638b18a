/*
 * Reads glTF document fields with type and range checks, and turns each failure into a
 * runtime_error that carries the loader prefix and names where the bad value sits. The require
 * forms build on the read forms, which return none for an absent or null key, and requireIndex
 * adds a bound check on top of requireUnsigned. The remaining helpers cover overflow-checked size
 * arithmetic and the text forms of values used in keys and messages.
 */
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"

#include <cmath>
#include <cstdlib>

namespace terravox::addons::detail {

namespace {

// Above this, not every whole number has an exact double, so larger counts and offsets are refused
// rather than rounded.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

}  // namespace

std::runtime_error gltfError(const std::string& message) {
  // Example: "bad accessor" becomes "ENGINE.GLTFLoader: bad accessor", while a message that
  // already starts with the prefix passes through as it is.
  if (message.starts_with(kLoaderPrefix)) return std::runtime_error(message);
  return std::runtime_error(kLoaderPrefix + message);
}

std::optional<uint64_t> readUnsigned(const platform::Value& definition, const std::string& key,
                                     const std::string& where) {
  const platform::Value& value = definition.get(key);
  if (value.isNull()) return std::nullopt;
  if (value.isInt() && value.asInt() >= 0 && static_cast<double>(value.asInt()) <= kLargestExactWhole) {
    return static_cast<uint64_t>(value.asInt());
  }
  if (value.isDouble()) {
    const double d = value.asDouble();
    // 3.0 gives 3, while 3.5, -1.0, infinity and NaN fail; NaN fails every comparison.
    if (d >= 0 && d <= kLargestExactWhole && std::floor(d) == d) return static_cast<uint64_t>(d);
  }
  throw gltfError(where + " \"" + key + "\" must be a whole number of at least 0, not " + value.toString() + ".");
}

uint64_t requireUnsigned(const platform::Value& definition, const std::string& key, const std::string& where) {
  const std::optional<uint64_t> value = readUnsigned(definition, key, where);
  if (!value) throw gltfError(where + " has no \"" + key + "\".");
  return *value;
}

uint64_t requireIndex(const platform::Value& definition, const std::string& key, uint64_t size,
                      const std::string& where) {
  const uint64_t index = requireUnsigned(definition, key, where);
  // Example: with 4 entries, index 4 fails with "... is out of range (4 entries)." and indices 0
  // to 3 pass.
  if (index >= size) {
    throw gltfError(where + " \"" + key + "\" " + std::to_string(index) + " is out of range (" +
                    std::to_string(size) + " entries).");
  }
  return index;
}

std::optional<double> readNumber(const platform::Value& definition, const std::string& key, const std::string& where) {
  const platform::Value& value = definition.get(key);
  if (value.isNull()) return std::nullopt;
  // Integers and reals both pass and come back as double; text such as "3" fails.
  if (!value.isNumber()) throw gltfError(where + " \"" + key + "\" must be a number, not " + value.toString() + ".");
  return value.asDouble();
}

double requireNumber(const platform::Value& definition, const std::string& key, const std::string& where) {
  const std::optional<double> value = readNumber(definition, key, where);
  if (!value) throw gltfError(where + " has no \"" + key + "\".");
  return *value;
}

std::optional<std::vector<double>> readNumbers(const platform::Value& definition, const std::string& key,
                                               size_t count, const std::string& where) {
  const platform::Value& value = definition.get(key);
  if (value.isNull()) return std::nullopt;
  // A count mismatch and a non-number entry give the same message; with `count` 0, an empty list
  // yields an empty vector.
  if (!value.isList() || value.size() != count) {
    throw gltfError(where + " \"" + key + "\" must be a list of " + std::to_string(count) + " numbers.");
  }
  std::vector<double> numbers;
  numbers.reserve(count);
  for (const platform::Value& entry : value.asList()) {
    if (!entry.isNumber()) {
      throw gltfError(where + " \"" + key + "\" must be a list of " + std::to_string(count) + " numbers.");
    }
    numbers.push_back(entry.asDouble());
  }
  return numbers;
}

std::optional<std::string> readName(const platform::Value& definition, const std::string& where) {
  const platform::Value& value = definition.get("name");
  if (value.isNull()) return std::nullopt;
  if (!value.isString()) throw gltfError(where + " \"name\" must be a text, not " + value.toString() + ".");
  return value.asString();
}

bool listsName(const platform::Value& list, const std::string& name) {
  // Anything that is not a list, such as an absent key, counts as not listing the name; entries
  // that are not text are skipped.
  if (!list.isList()) return false;
  for (const platform::Value& entry : list.asList()) {
    if (entry.isString() && entry.asString() == name) return true;
  }
  return false;
}

double lenientNumber(const platform::Value& value) {
  if (value.isNumber()) return value.asDouble();
  if (value.isString()) {
    const std::string& text = value.asString();
    char* end = nullptr;
    // strtod takes the longest leading number, so "2.5cm" gives 2.5; `end` stays at the start only
    // when nothing parsed, as for "abc" or an empty text, which then fall to 1.
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) return parsed;
  }
  return 1.0;
}

std::optional<uint64_t> checkedMultiply(uint64_t a, uint64_t b) {
  uint64_t result = 0;
  // A compiler builtin that reports wrapping, so a size such as count times stride past 2^64 comes
  // back as none instead of a wrapped value.
  if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
  return result;
}

std::optional<uint64_t> checkedAdd(uint64_t a, uint64_t b) {
  uint64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
  return result;
}

std::string jsText(const platform::Value& value) {
  if (value.isNull()) return "null";
  if (value.isString()) return value.asString();
  if (value.isInt()) return std::to_string(value.asInt());
  if (value.isDouble()) {
    std::string text = platform::formatDouble(value.asDouble());
    // Only a trailing ".0" is removed: 3.0 prints as "3", while 0.5 keeps its text.
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
  }
  return value.toString();
}

std::string entryName(const std::string& listName, uint64_t index) {
  return listName + "[" + std::to_string(index) + "]";
}

}  // namespace terravox::addons::detail
