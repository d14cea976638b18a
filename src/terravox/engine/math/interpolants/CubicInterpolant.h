#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "terravox/engine/math/interpolants/Interpolant.h"

namespace terravox::engine {

// A smooth curve through the keys for smooth number and vector keyframe tracks: on each interval a cubic through
// its two end samples whose tangents also weigh the key before and the key after the interval, scaled by the
// uneven key spacing. The curve passes through every key's sample.
//
// Where the keys run out (before the first interval, after the last) the ending modes of `settings` shape the
// curve: zero curvature continues the interval's straight line past its end, zero slope flattens the curve at
// the key, and wrap around takes the neighbour from the other end of the list, for tracks whose last key
// repeats the first. A neighbour key at the very time of the interval's end is a jump in the track, not a
// neighbour: the curve then continues with zero curvature there, instead of dividing by the zero key gap.
class CubicInterpolant : public Interpolant {
 public:
  CubicInterpolant(NumberView parameterPositions, NumberView sampleValues, size_t valueSize,
                   std::shared_ptr<std::vector<double>> resultBuffer);

  // Both endings are zero curvature unless an animation action shares other settings; never null.
  std::shared_ptr<const Settings> settings;

 protected:
  void intervalChanged(size_t i1, double t0, double t1) override;
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override;

 private:
  // The neighbours' weights and sample offsets for the current interval; the offsets always name a key.
  double weightPrev_ = 0;
  size_t offsetPrev_ = 0;
  double weightNext_ = 0;
  size_t offsetNext_ = 0;
};

}  // namespace terravox::engine
