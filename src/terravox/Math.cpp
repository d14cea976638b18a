/*
 * Draws random numbers from one per-thread state: a 64-bit Mersenne Twister seeded from
 * std::random_device, or else a scripted list of values read in order through a cursor. Setting a
 * script, `reset` and `seed` all move that cursor back to the start. The rest is compass
 * arithmetic on degrees, with headings measured clockwise from +y.
 */
#include "terravox/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>

namespace terravox {

namespace {

struct RandomState {
  std::mt19937_64 generator{std::random_device{}()};
  std::optional<std::vector<double>> scripted;
  size_t next = 0;
};

RandomState& state() {
  thread_local RandomState random;
  return random;
}

}  // namespace

double Math::random() {
  RandomState& random = state();
  if (random.scripted) {
    // A script is never wrapped round, so a test that draws more values than it gave fails loudly.
    if (random.next >= random.scripted->size()) throw std::logic_error("Math.random: the scripted randoms ran out");
    return (*random.scripted)[random.next++];
  }
  return std::uniform_real_distribution<double>(0.0, 1.0)(random.generator);
}

int64_t Math::randInt(int64_t n) {
  if (n < 1) throw std::invalid_argument("Math.randInt: n must be at least 1");
  RandomState& random = state();
  if (random.scripted) {
    // A scripted value takes exactly one draw here. The clamp keeps values outside [0, 1) in
    // range: 1.0 with n = 4 gives 4, which becomes 3.
    const auto value = static_cast<int64_t>(std::floor(Math::random() * static_cast<double>(n)));
    return std::clamp<int64_t>(value, 0, n - 1);
  }
  return std::uniform_int_distribution<int64_t>(0, n - 1)(random.generator);
}

void Math::setScriptedRandoms(std::vector<double> values) {
  state().scripted = std::move(values);
  state().next = 0;
}

void Math::reset() {
  state().scripted.reset();
  state().next = 0;
}

void Math::seed(uint64_t value) {
  // Dropping the script first makes the seeded generator the source again.
  reset();
  state().generator.seed(value);
}

// fmod keeps the sign of `a`, hence the second pass: -30 gives -30 + 360 = 330, which stays 330;
// 370 gives 10 + 360, which becomes 10.
double Math::standardAngle(double a) { return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0); }

int64_t Math::standardAngle(int64_t a) { return ((a % 360) + 360) % 360; }

double Math::angleDifference(double a, double b) {
  double d = a - b;
  // Only values outside [-180, 180] are moved, so 540 - 0 comes out as 180 and -540 as -180.
  while (d > 180 || d < -180) {
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
  }
  return d;
}

double Math::getAngleBetweenPoints(const engine::Vector3& a, const engine::Vector3& b) {
  constexpr double pi = std::numbers::pi;
  const double dx = b.x - a.x;
  // Negating the y difference makes the angle turn clockwise. The quarter turn added below then
  // moves zero to north: b north of a gives -pi/2 + pi/2 = 0, and b east gives 0 + pi/2, which is
  // 90.
  const double n = -(b.y - a.y);
  double r;
  if (dx < 0) {
    r = std::atan(n / dx) + pi;
  } else if (dx > 0) {
    r = std::atan(n / dx);
  } else {
    // A vertical direction has no slope; this case also avoids dividing by zero. Equal points give
    // 0 here and end as 90.
    r = n < 0 ? -pi / 2 : (n > 0 ? pi / 2 : 0);
  }
  r += pi / 2;
  while (r < 0) r += 2 * pi;
  while (r >= 2 * pi) r -= 2 * pi;
  // Turns the wrapped radians into compass degrees.
  return r * 57.29577951308232;
}

engine::Vector2 Math::vectorMoveFoward(double x, double y, double heading, double distance) {
  const double h = heading * std::numbers::pi / 180;
  // Sine for x and cosine for y follow the compass headings: heading 90 moves (x + distance, y).
  return engine::Vector2(x + std::sin(h) * distance, y + std::cos(h) * distance);
}

double Math::vectorDistance(const engine::Vector3& a, const engine::Vector3& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace terravox
