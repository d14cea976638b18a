#pragma once

#include <cstdint>
#include <functional>

namespace terravox::engine {

// The frame timer: seconds between two readings and seconds since it started. The game page owns one clock that
// the frame loop, the render step, the joystick and the flickering lights all read; every reading (`getDelta`
// or `getElapsedTime`) restarts the measurement, so readers of one clock share the time between them.
//
// Times come from a millisecond time source. By default that is a steady clock, so a wall clock that is set back
// cannot give a negative delta; tests pass their own source to drive the clock. A source that does step back
// gives a delta of 0 and measures on from its new time.
class Clock {
 public:
  using TimeSource = std::function<int64_t()>;

  Clock();
  explicit Clock(TimeSource timeSource);

  // Restarts from zero elapsed time, also on a running clock.
  void start();
  // Takes a last reading, then stops the clock for good: later readings give 0 until `start` is called.
  void stop();
  // Seconds since the previous reading. The first reading of a new clock starts it and gives 0.
  double getDelta();
  // Takes a reading, then returns the seconds accumulated since the last start.
  double getElapsedTime();

  // When set, the first reading of a stopped clock starts it.
  bool autoStart = true;
  // Source milliseconds of the last start.
  int64_t startTime = 0;
  // Source milliseconds of the last start or the last reading.
  int64_t oldTime = 0;
  // Sum of the deltas read since the last start, in seconds.
  double elapsedTime = 0;
  bool running = false;

 private:
  TimeSource timeSource_;
};

}  // namespace terravox::engine
