#pragma once

#include <cstddef>
#include <vector>

#include "terravox/engine/math/interpolants/Interpolant.h"

namespace terravox::engine {

// Component-wise linear blend of the two keys around t: linear number and vector keyframe tracks.
class LinearInterpolant : public Interpolant {
 public:
  using Interpolant::Interpolant;

 protected:
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override;
};

}  // namespace terravox::engine
