#pragma once

// Text decoding shared by everything that turns file or network bytes into text (the asset bundle, local files,
// the HTTP client and the engine's loaders). Text inside the system is UTF-8 in a std::string.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The offset of the first byte that is not part of a well-formed UTF-8 sequence (overlong forms, surrogates and
// code points above U+10FFFF count as malformed), or `bytes.size()` when all of it is well-formed.
size_t findInvalidUtf8(std::span<const uint8_t> bytes);

// The bytes as text, unchanged, after checking that they are well-formed UTF-8; throws std::invalid_argument
// naming the offset of the first malformed byte otherwise.
std::string decodeUtf8(std::span<const uint8_t> bytes);

// ISO-8859-1 bytes as UTF-8 text (every byte is the code point of the same value).
std::string decodeLatin1(std::span<const uint8_t> bytes);

}  // namespace platform
