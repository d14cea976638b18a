#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "terravox/engine/animation/PropertyBinding.h"

namespace terravox::engine {

// Blends, for one animated property, what every active action of a mixer produced this frame with the value the
// property had before any of them started, and writes the result through its PropertyBinding only when it
// differs from the previous frame's. The mixer makes one per root and track name and shares it between all
// actions with a track of that name: their interpolants write into region 0 of `buffer`, and each action then
// accumulates that region with its weight; the mixer applies every property mixer in use once per frame.
//
// `buffer` holds regions of valueSize numbers: 0 incoming, 1 and 2 the accumulations of the two alternating
// frame indices (this frame's and the previous one's), 3 the saved value, 4 the additive accumulation and, for
// quaternions, 5 the work space of the additive blend. It is allocated once; blending works in place on it.
class PropertyMixer {
 public:
  // The value type (a track's value type name) chooses the blend: "quaternion" blends spherically, "string" and
  // "bool" select the heavier value, anything else ("number", "vector") blends linearly.
  PropertyMixer(std::unique_ptr<PropertyBinding> binding, const std::string& typeName, size_t valueSize);
  PropertyMixer(const PropertyMixer&) = delete;
  PropertyMixer& operator=(const PropertyMixer&) = delete;

  // Adds region 0 into accumulation region accuIndex + 1: the first contribution of a frame is copied, each
  // further one blended in by its share of the weight so far, so equal weights give the mean.
  void accumulate(int accuIndex, double weight);
  // Adds region 0, scaled by weight, onto the additive region.
  void accumulateAdditive(double weight);
  // Ends the frame: the saved value fills the weight missing below 1, the additive part is added on top, and the
  // property is written when the result differs from the previous frame's (NaN always differs).
  void apply(int accuIndex);
  // Reads the property into region 3 (binding it on first use) and starts both accumulations from it.
  void saveOriginalState();
  // Writes region 3 back to the property.
  void restoreOriginalState();

  PropertyBinding& binding() { return *binding_; }
  const size_t valueSize;
  // Shared with the interpolants that write region 0.
  const std::shared_ptr<std::vector<double>> buffer;

  // Active actions using this mixer, and actions holding it; kept by the animation mixer.
  int useCount = 0;
  int referenceCount = 0;
  double cumulativeWeight = 0;
  double cumulativeWeightAdditive = 0;
  // Position in the animation mixer's list of property mixers.
  size_t cacheIndex = 0;

 private:
  enum class Blend { Linear, Spherical, Select };

  // buffer[dst ..] becomes the blend from itself towards buffer[src ..] by t (the weight of the source).
  void mixBufferRegion(size_t dstOffset, size_t srcOffset, double t);
  // buffer[dst ..] gets buffer[src ..] added on top with weight t.
  void mixBufferRegionAdditive(size_t dstOffset, size_t srcOffset, double t);
  void setIdentity();

  std::unique_ptr<PropertyBinding> binding_;
  Blend blend_;
  static constexpr size_t origIndex_ = 3;
  static constexpr size_t addIndex_ = 4;
  static constexpr size_t workIndex_ = 5;
};

}  // namespace terravox::engine
