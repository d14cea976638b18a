/*
 * Turns a delay in seconds into whole milliseconds under the chosen rounding, held between zero
 * and a fixed ceiling.
 */
#include "terravox/DelayRounding.h"

#include <cmath>

namespace terravox {

int64_t delayMilliseconds(double seconds, DelayRounding rounding) {
  // The negated test also catches NaN, which compares false with everything.
  if (!(seconds > 0)) return 0;
  double milliseconds = 0;
  switch (rounding) {
    case DelayRounding::Truncate:
      milliseconds = std::trunc(seconds * 1000);
      break;
    case DelayRounding::RoundHalfAway:
      milliseconds = std::round(seconds * 1000);
      break;
    case DelayRounding::WholeSeconds:
      // 1.9 s gives 1000 ms here, where Truncate gives 1900.
      milliseconds = std::trunc(seconds) * 1000;
      break;
    case DelayRounding::Floor:
      milliseconds = std::floor(seconds * 1000);
      break;
  }
  // Far beyond any game delay; keeps the conversion defined.
  constexpr double longest = 9.0e15;
  return static_cast<int64_t>(milliseconds < longest ? milliseconds : longest);
}

}  // namespace terravox
