#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox {

// Random numbers and the compass arithmetic of the game layer. Headings are compass degrees: 0 towards world +y
// (north), 90 towards +x (east), clockwise. Every random number of the game layer, the environment, the page and
// the scripts is drawn here.
//
// Randomness comes from one generator per thread, seeded once from std::random_device; tests replace it with a
// scripted sequence, or seed it with a number of their own for a run that repeats. UI thread only. `randInt` throws
// std::invalid_argument for n < 1; a scripted sequence that runs out throws std::logic_error.
class Math {
 public:
  // Uniform in [0, 1).
  static double random();
  // Uniform in 0 .. n - 1.
  static int64_t randInt(int64_t n);
  // Every later `random` takes the next of these values (and `randInt(n)` takes floor(value x n)), in order.
  static void setScriptedRandoms(std::vector<double> values);
  // Back to the seeded generator.
  static void reset();
  // Drops any scripted sequence and restarts the generator from `value`, so the draws that follow repeat.
  static void seed(uint64_t value);

  // ((a mod 360) + 360) mod 360, in [0, 360); the integer form stays an integer.
  static double standardAngle(double a);
  static int64_t standardAngle(int64_t a);
  // a - b brought into [-180, 180]; both ends can come out.
  static double angleDifference(double a, double b);
  // Compass heading from a to b in [0, 360), using x and y; 90 when the points are equal.
  static double getAngleBetweenPoints(const engine::Vector3& a, const engine::Vector3& b);
  // (x + sin(h) distance, y + cos(h) distance) with h the heading in radians.
  static engine::Vector2 vectorMoveFoward(double x, double y, double heading, double distance);
  // Distance in x and y; z is ignored.
  static double vectorDistance(const engine::Vector3& a, const engine::Vector3& b);
};

}  // namespace terravox
