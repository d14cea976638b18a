#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace terravox_test {

using SharedNumbers = std::shared_ptr<const std::vector<double>>;

inline SharedNumbers numbers(std::vector<double> values) {
  return std::make_shared<const std::vector<double>>(std::move(values));
}

inline std::shared_ptr<std::vector<double>> buffer(size_t size) {
  return std::make_shared<std::vector<double>>(size, -999.0);
}

// Upper-bound index of t: the number of keys at or before t. 0 means before the first key, the key count at or
// after the last; anything else is the upper key of the interval holding t.
inline size_t upperBound(const std::vector<double>& keys, double t) {
  return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), t) - keys.begin());
}

// Random key times and time sequences for checking the interval search.
class KeyRandom {
 public:
  explicit KeyRandom(unsigned seed) : engine_(seed) {}

  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
  size_t index(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(engine_); }

  // Ascending key times, about one gap in five of zero width (equal neighbours).
  std::vector<double> keys(size_t count) {
    std::vector<double> keys{uniform(-5, 5)};
    while (keys.size() < count) keys.push_back(keys.back() + (uniform(0, 1) < 0.2 ? 0.0 : uniform(0.01, 2)));
    return keys;
  }

  std::vector<double> values(size_t count) {
    std::vector<double> values(count);
    for (double& value : values) value = uniform(-10, 10);
    return values;
  }

  // Times as an animation and its jumps produce them: small steps forward and back, exact key times, jumps
  // anywhere, and times well before and after the keys.
  std::vector<double> times(const std::vector<double>& keys, size_t count) {
    const double first = keys.front(), last = keys.back();
    std::vector<double> times;
    double t = first;
    for (size_t i = 0; i < count; ++i) {
      const double roll = uniform(0, 1);
      if (roll < 0.4) {
        t += uniform(0, 0.3);
      } else if (roll < 0.5) {
        t -= uniform(0, 0.3);
      } else if (roll < 0.7) {
        t = keys[index(keys.size())];
      } else if (roll < 0.9) {
        t = uniform(first - 1, last + 1);
      } else if (roll < 0.95) {
        t = roll < 0.925 ? first : last;
      } else {
        t = roll < 0.975 ? first - 100 : last + 100;
      }
      times.push_back(t);
    }
    return times;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace terravox_test
