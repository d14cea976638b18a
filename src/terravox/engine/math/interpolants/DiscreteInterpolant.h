#pragma once

#include <cstddef>
#include <vector>

#include "terravox/engine/math/interpolants/Interpolant.h"

namespace terravox::engine {

// Holds the sample of the key at or before t until the next key: step keyframe tracks.
class DiscreteInterpolant : public Interpolant {
 public:
  using Interpolant::Interpolant;

 protected:
  std::vector<double>& interpolate(size_t i1, double t0, double t, double t1) override;
};

}  // namespace terravox::engine
