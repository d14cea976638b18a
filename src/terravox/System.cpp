/*
 * Keeps a replaceable millisecond source in a function-local static; currentMilliseconds calls it
 * when set and otherwise reads the platform clock.
 */
#include "terravox/System.h"

#include <utility>

#include "platform/Time.h"

namespace terravox {

namespace {
System::MillisecondsSource& source() {
  static System::MillisecondsSource current;
  return current;
}
}  // namespace

int64_t System::currentMilliseconds() {
  const MillisecondsSource& current = source();
  return current ? current() : platform::now();
}

void System::setMillisecondsSource(MillisecondsSource newSource) {
  source() = std::move(newSource);
}

void System::reset() {
  source() = nullptr;
  appstate = platform::AppLifecycleState::resumed;
}

}  // namespace terravox
