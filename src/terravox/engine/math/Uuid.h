#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace terravox::engine {

// Makes random version-4 UUIDs in their 36-character lower-case text form (8-4-4-4-12 hexadecimal digits).
// Every shared or serialised engine object takes one as its uuid through MathUtils::generateUUID.
class Uuid {
 public:
  // A new random version-4 UUID, bytes from UuidUtil::mathRNG.
  std::string v4();

  // The text form of 16 bytes; throws std::invalid_argument for any other count.
  static std::string unparse(std::span<const uint8_t> bytes);

 private:
  using ByteSource = std::array<uint8_t, 16> (*)();
  // Chosen on the first v4 call.
  ByteSource source_ = nullptr;
};

}  // namespace terravox::engine
