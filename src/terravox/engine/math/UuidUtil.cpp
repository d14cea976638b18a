#include "terravox/engine/math/UuidUtil.h"

#include <mutex>
#include <random>

namespace terravox::engine {

std::array<uint8_t, 16> UuidUtil::mathRNG() {
  static std::mutex mutex;
  static std::mt19937_64 generator{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  uint64_t words[2];
  {
    // Objects are made on the UI thread, but a worker that builds one must not corrupt the generator.
    std::lock_guard lock(mutex);
    words[0] = generator();
    words[1] = generator();
  }
  std::array<uint8_t, 16> bytes;
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(words[i / 8] >> (8 * (i % 8)));
  return bytes;
}

}  // namespace terravox::engine
