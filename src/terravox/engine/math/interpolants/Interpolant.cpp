#include "terravox/engine/math/interpolants/Interpolant.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace terravox::engine {

Interpolant::Interpolant(NumberView parameterPositions, NumberView sampleValues, size_t valueSize,
                         std::shared_ptr<std::vector<double>> resultBuffer)
    : Interpolant(std::move(parameterPositions), std::move(sampleValues), valueSize, std::move(resultBuffer),
                  valueSize) {}

Interpolant::Interpolant(NumberView parameterPositions, NumberView sampleValues, size_t valueSize,
                         std::shared_ptr<std::vector<double>> resultBuffer, size_t numbersPerKey)
    : parameterPositions(std::move(parameterPositions)),
      sampleValues(std::move(sampleValues)),
      valueSize(valueSize),
      resultBuffer(std::move(resultBuffer)),
      numbersPerKey_(numbersPerKey) {
  checkLists();
}

void Interpolant::checkLists() const {
  const size_t keys = parameterPositions.size();
  if (keys == 0) throw std::invalid_argument("Interpolant: no key times");
  if (numbersPerKey_ != 0 && sampleValues.size() / numbersPerKey_ < keys) {
    throw std::out_of_range("Interpolant: " + std::to_string(sampleValues.size()) + " sample values for " +
                            std::to_string(keys) + " keys of " + std::to_string(numbersPerKey_) + " values");
  }
}

std::vector<double>& Interpolant::checkedResult() {
  if (!resultBuffer) throw std::runtime_error("Interpolant: no result buffer");
  if (resultBuffer->size() < valueSize) {
    throw std::out_of_range("Interpolant: the result buffer holds " + std::to_string(resultBuffer->size()) +
                            " values, fewer than " + std::to_string(valueSize));
  }
  return *resultBuffer;
}

std::vector<double>& Interpolant::copySamples(size_t offset) {
  std::vector<double>& target = checkedResult();
  const NumberView& source = sampleValues;
  if (offset > source.size() || source.size() - offset < valueSize) {
    throw std::out_of_range("Interpolant: sample values " + std::to_string(offset) + " .. " +
                            std::to_string(offset + valueSize) + " lie outside the " + std::to_string(source.size()) +
                            " samples");
  }
  for (size_t i = 0; i < valueSize; ++i) target[i] = source[offset + i];
  return target;
}

std::vector<double>& Interpolant::copySampleValue(size_t index) {
  return copySamples(index * valueSize);
}

void Interpolant::intervalChanged(size_t, double, double) {}

std::vector<double>& Interpolant::evaluate(double t) {
  checkLists();
  checkedResult();
  const Position position = seek(t);
  const size_t i1 = position.i1;
  const NumberView& keys = parameterPositions;
  switch (position.place) {
    case Place::BeforeStart:
      cachedIndex_ = 0;
      return beforeStart(0);
    case Place::AfterEnd:
      cachedIndex_ = keys.size();
      return afterEnd(keys.size() - 1);
    case Place::NewInterval:
      cachedIndex_ = i1;
      intervalChanged(i1, keys[i1 - 1], keys[i1]);
      break;
    case Place::CachedInterval:
      break;
  }
  return interpolate(i1, keys[i1 - 1], t, keys[i1]);
}

// Key i exists for 0 <= i < n; every read below is of an index known to exist.
Interpolant::Position Interpolant::seek(double t) const {
  const NumberView& keys = parameterPositions;
  const size_t n = keys.size();
  // The key list may have shrunk since the last evaluation.
  size_t i1 = std::min(cachedIndex_, n);

  if (i1 < n && t >= keys[i1]) {
    // Forward: probe at most two keys past the cached interval, then bisect what is left.
    for (const size_t giveUpAt = i1 + 2;;) {
      if (i1 == giveUpAt) return bisect(t, i1, n);
      ++i1;
      if (i1 == n) return {Place::AfterEnd, n};
      if (t < keys[i1]) return {Place::NewInterval, i1};
    }
  }
  // A time at or after the last key, with the last key cached, stays after the end.
  if (i1 == n && !(t < keys[n - 1])) return {Place::AfterEnd, n};

  // Backward (also for a NaN time): here t < key(i1) whenever key i1 exists.
  if (i1 >= 1 && t >= keys[i1 - 1]) return {Place::CachedInterval, i1};
  // A time in the first interval or before it, as after an animation loops back: restart near the start.
  if (n > 1 && t < keys[1]) i1 = 2;
  for (const size_t giveUpAt = i1 >= 2 ? i1 - 2 : 0;;) {
    if (i1 == 0) return {Place::BeforeStart, 0};
    if (i1 == giveUpAt) return bisect(t, 0, i1);
    --i1;
    if (i1 >= 1 && t >= keys[i1 - 1]) return {Place::NewInterval, i1};
  }
}

Interpolant::Position Interpolant::bisect(double t, size_t low, size_t high) const {
  const NumberView& keys = parameterPositions;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (t < keys[middle]) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (low == 0) return {Place::BeforeStart, 0};
  if (low == keys.size()) return {Place::AfterEnd, low};
  return {Place::NewInterval, low};
}

}  // namespace terravox::engine
