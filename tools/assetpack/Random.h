#pragma once

#include <cstdint>
#include <random>

namespace assetpack {

// The pack's only source of randomness. The engine is std::mt19937_64, whose output is fixed by the standard;
// the mapping to reals is our own, because the distributions of <random> differ between standard libraries and
// the pack must come out byte for byte the same wherever it is built.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1), from the top 53 bits of one draw.
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double range(double low, double high) { return low + (high - low) * uniform(); }
  // Uniform in 0 .. count - 1 (count > 0).
  int below(int count) { return static_cast<int>(uniform() * count); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace assetpack
