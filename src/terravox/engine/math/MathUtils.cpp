#include "terravox/engine/math/MathUtils.h"

#include <cmath>

#include "terravox/engine/math/Uuid.h"

namespace terravox::engine {

double MathUtils::ceilPowerOfTwo(double value) {
  const int64_t exponent = Math::ceil(std::log(value) / Math::LN2);
  // Finite logarithms of doubles lie within about +-1075, so the exponent fits an int; ldexp is exact.
  return std::ldexp(1.0, static_cast<int>(exponent));
}

std::string MathUtils::generateUUID() {
  return Uuid().v4();
}

}  // namespace terravox::engine
