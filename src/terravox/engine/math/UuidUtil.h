#pragma once

#include <array>
#include <cstdint>

namespace terravox::engine {

// The random-byte source of Uuid: one pseudo-random generator for the whole process, seeded once from the
// system's entropy source (so each run draws a different sequence). Not a cryptographic generator.
class UuidUtil {
 public:
  UuidUtil() = delete;

  // 16 bytes, each uniform over 0..255.
  static std::array<uint8_t, 16> mathRNG();
};

}  // namespace terravox::engine
