#pragma once

// Checked reading of numbers and indices from a glTF document and the loader's error form, shared by the parser's
// source files and the helpers.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace terravox::addons::detail {

inline constexpr const char* kLoaderPrefix = "ENGINE.GLTFLoader: ";

// The loader's error: the message after the "ENGINE.GLTFLoader: " prefix (not doubled when already there).
std::runtime_error gltfError(const std::string& message);

// A whole number of at least 0 and at most 2^53 (integers written as 3.0 count), or none when the key is absent or
// null. Anything else fails, naming `where` and the key.
std::optional<uint64_t> readUnsigned(const platform::Value& definition, const std::string& key,
                                     const std::string& where);
// The same for a key that must be there.
uint64_t requireUnsigned(const platform::Value& definition, const std::string& key, const std::string& where);
// A whole number that is a valid index into a list of `size` entries.
uint64_t requireIndex(const platform::Value& definition, const std::string& key, uint64_t size,
                      const std::string& where);

// A number (integer or real), or none when the key is absent or null; anything else fails naming `where` and the key.
std::optional<double> readNumber(const platform::Value& definition, const std::string& key, const std::string& where);
// The same for a key that must be there.
double requireNumber(const platform::Value& definition, const std::string& key, const std::string& where);
// A list of exactly `count` numbers, or none when the key is absent or null.
std::optional<std::vector<double>> readNumbers(const platform::Value& definition, const std::string& key,
                                               size_t count, const std::string& where);
// The text of a "name", or none when absent or null; a name that is no text fails.
std::optional<std::string> readName(const platform::Value& definition, const std::string& where);

// Whether `list` (a document's "extensionsUsed" or "extensionsRequired") holds the text `name`.
bool listsName(const platform::Value& list, const std::string& name);

// A number written as a number or as text: an integer or real as it is, a text parsed as a real number, 1 for
// anything that does not parse.
double lenientNumber(const platform::Value& value);

// a x b and a + b, or none when the result passes 64 bits.
std::optional<uint64_t> checkedMultiply(uint64_t a, uint64_t b);
std::optional<uint64_t> checkedAdd(uint64_t a, uint64_t b);

// A value as text the way the loader's keys and messages write it: numbers without a trailing ".0" (3, 0.5),
// "null", strings as they are, lists and maps in the value's own text form.
std::string jsText(const platform::Value& value);

// "accessors[3]" and so on, for messages.
std::string entryName(const std::string& listName, uint64_t index);

}  // namespace terravox::addons::detail
