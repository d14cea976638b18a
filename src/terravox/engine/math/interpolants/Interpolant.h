#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "terravox/engine/math/NumberView.h"

namespace terravox::engine {

// The base of the keyframe interpolants: evaluates one animated property at a time t by finding the pair of keys
// around t in a sorted list of key times and having the kind blend their samples into the result buffer.
// Animation actions make one per keyframe track and evaluate it every frame; the mixer points `resultBuffer` at
// the buffer of the property mixer of that track, which every action on the same property shares, and
// accumulates it right after each evaluation.
//
// The key times and samples belong to the keyframe track and are only read here. The interval found last is
// cached, so evaluating at steadily advancing times costs a comparison or two; the search probes at most two
// keys forward or back from it before it bisects the rest. A time equal to a key time belongs to the interval
// that starts there. Before the first key the first sample is written, at and after the last key the last one.
//
// The lists are shared and could change behind the interpolant's back, so evaluate checks their sizes (and the
// result buffer's) on every call, and nothing here reads or writes outside them.
class Interpolant {
 public:
  // The smooth kind's ending modes: how a cubic curve behaves where the keys run out.
  static constexpr int ZeroCurvatureEnding = 2400;
  static constexpr int ZeroSlopeEnding = 2401;
  static constexpr int WrapAroundEnding = 2402;

  // The endings a smooth interpolant uses at the first and the last key; an animation action may share its own.
  struct Settings {
    int endingStart = ZeroCurvatureEnding;
    int endingEnd = ZeroCurvatureEnding;
  };

  // The lists are views (a track's own, no copy). Throws std::invalid_argument when either list is missing or there are
  // no keys, and std::out_of_range when the samples are fewer than valueSize per key. resultBuffer may be null until
  // the first evaluation.
  Interpolant(NumberView parameterPositions, NumberView sampleValues, size_t valueSize,
              std::shared_ptr<std::vector<double>> resultBuffer);
  virtual ~Interpolant() = default;
  Interpolant(const Interpolant&) = delete;
  Interpolant& operator=(const Interpolant&) = delete;

  // Key times, ascending; equal neighbours are allowed.
  const NumberView parameterPositions;
  // valueSize values per key, in key order (the glTF cubic-spline kind keeps three groups per key).
  const NumberView sampleValues;
  const size_t valueSize;
  // Receives the value in entries 0 .. valueSize - 1.
  std::shared_ptr<std::vector<double>> resultBuffer;

  // Index of the upper key of the interval found last; 0 after a time before the first key, the number of keys
  // after a time at or after the last.
  size_t cachedIndex() const { return cachedIndex_; }

  // Writes the value at t into the result buffer and returns the buffer. Throws std::runtime_error without a
  // result buffer and std::out_of_range when a list has become too short.
  std::vector<double>& evaluate(double t);
  // Copies the sample of key index into the result buffer and returns the buffer; a key outside the samples
  // throws std::out_of_range.
  virtual std::vector<double>& copySampleValue(size_t index);

 protected:
  // For kinds that keep more than valueSize numbers per key.
  Interpolant(NumberView parameterPositions, NumberView sampleValues, size_t valueSize,
              std::shared_ptr<std::vector<double>> resultBuffer, size_t numbersPerKey);

  std::vector<double>& beforeStart(size_t index) { return copySampleValue(index); }
  std::vector<double>& afterEnd(size_t index) { return copySampleValue(index); }
  // Called when evaluate settles on a new interval, before interpolate; kinds may precompute per-interval data.
  virtual void intervalChanged(size_t i1, double t0, double t1);
  // Writes the blend for t0 <= t < t1 (t1 > t0) between keys i1 - 1 and i1, 1 <= i1 < number of keys, and
  // returns the result buffer. evaluate has checked the lists and the buffer before it calls this.
  virtual std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) = 0;

  // Copies valueSize samples from sampleValues[offset ..] into the result buffer, both checked.
  std::vector<double>& copySamples(size_t offset);
  std::vector<double>& result() { return *resultBuffer; }
  const NumberView& samples() const { return sampleValues; }

 private:
  enum class Place { CachedInterval, NewInterval, BeforeStart, AfterEnd };
  struct Position {
    Place place;
    size_t i1;
  };

  Position seek(double t) const;
  Position bisect(double t, size_t low, size_t high) const;
  void checkLists() const;
  std::vector<double>& checkedResult();

  const size_t numbersPerKey_;
  size_t cachedIndex_ = 0;
};

}  // namespace terravox::engine
