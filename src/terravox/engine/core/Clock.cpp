/*
 * Implements the frame timer over a millisecond source. start sets the baseline, and each getDelta
 * moves oldTime to the new reading and adds the seconds to elapsedTime. stop and getElapsedTime
 * both take a reading through getDelta first, so they also advance the shared baseline.
 */
#include "terravox/engine/core/Clock.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace terravox::engine {

namespace {

int64_t steadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Clock::Clock() : timeSource_(steadyMilliseconds) {}

Clock::Clock(TimeSource timeSource) : timeSource_(std::move(timeSource)) {
  // An empty function would fail on the first reading, so it is rejected here.
  if (!timeSource_) throw std::invalid_argument("ENGINE.Clock: time source is empty");
}

void Clock::start() {
  startTime = timeSource_();
  oldTime = startTime;
  elapsedTime = 0;
  running = true;
}

void Clock::stop() {
  getElapsedTime();
  running = false;
  autoStart = false;
}

double Clock::getDelta() {
  // A stopped clock with autoStart set starts here and reports 0, so the first frame counts no
  // time from before the start.
  if (autoStart && !running) {
    start();
    return 0;
  }
  if (!running) return 0;
  const int64_t time = timeSource_();
  // Unsigned, so even extreme source values cannot overflow the difference.
  const uint64_t millis = time > oldTime ? static_cast<uint64_t>(time) - static_cast<uint64_t>(oldTime) : 0;
  // Milliseconds to seconds: a gap of 1500 gives 1.5.
  const double delta = static_cast<double>(millis) / 1000;
  oldTime = time;
  elapsedTime += delta;
  return delta;
}

double Clock::getElapsedTime() {
  getDelta();
  return elapsedTime;
}

}  // namespace terravox::engine
