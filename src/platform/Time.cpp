#include "platform/Time.h"

#include <chrono>

namespace platform {

int64_t now() {
  using namespace std::chrono;
  const int64_t micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  // Floor, not truncate, so that times before the epoch also round towards the past.
  int64_t millis = micros / 1000;
  if (micros % 1000 < 0) --millis;
  return millis;
}

}  // namespace platform
