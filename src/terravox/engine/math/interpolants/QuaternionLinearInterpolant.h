#pragma once

#include <cstddef>
#include <vector>

#include "terravox/engine/math/interpolants/Interpolant.h"

namespace terravox::engine {

// Spherical linear blend of the two rotations around t, four values (x, y, z, w) at a time: linear quaternion
// keyframe tracks, whose value size is 4.
class QuaternionLinearInterpolant : public Interpolant {
 public:
  using Interpolant::Interpolant;

 protected:
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override;
};

}  // namespace terravox::engine
