/*
 * Blends the values several actions produce for one property and writes the result through a
 * PropertyBinding. The buffer holds regions of valueSize numbers. Region 0 receives an incoming
 * value, and regions 1 and 2 are the accumulators for accuIndex 0 and 1. The regions at
 * origIndex_, addIndex_ and workIndex_ hold the original value, the additive sum and, for
 * quaternions, scratch space. saveOriginalState seeds them from the property; accumulate and
 * accumulateAdditive fold values in until apply writes the blend and clears the weights.
 */
#include "terravox/engine/animation/PropertyMixer.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/math/Quaternion.h"

namespace terravox::engine {

namespace {

// Quaternions need one extra region as scratch for the additive product.
size_t regionCount(const std::string& typeName) {
  return typeName == "quaternion" ? 6 : 5;
}

}  // namespace

PropertyMixer::PropertyMixer(std::unique_ptr<PropertyBinding> binding, const std::string& typeName, size_t valueSize)
    : valueSize(valueSize),
      buffer(std::make_shared<std::vector<double>>(regionCount(typeName) * valueSize, 0.0)),
      binding_(std::move(binding)) {
  if (!binding_) throw std::invalid_argument("ENGINE.PropertyMixer: the binding is null");
  if (typeName == "quaternion") {
    blend_ = Blend::Spherical;
  } else if (typeName == "string" || typeName == "bool") {
    blend_ = Blend::Select;
    platform::Console::print("PropertyMixer  todo  typeName: " + typeName);
  } else {
    blend_ = Blend::Linear;
  }
}

void PropertyMixer::accumulate(int accuIndex, double weight) {
  const size_t s = valueSize;
  const size_t offset = s * static_cast<size_t>(accuIndex + 1);
  std::vector<double>& b = *buffer;
  // The first weight after a reset copies region 0 in; later ones blend toward it by their share.
  // Weights 0.3 then 0.7 give 0.3 times the first value plus 0.7 times the second.
  if (cumulativeWeight == 0) {
    std::copy_n(b.begin(), s, b.begin() + static_cast<ptrdiff_t>(offset));
    cumulativeWeight = weight;
  } else {
    cumulativeWeight += weight;
    mixBufferRegion(offset, 0, weight / cumulativeWeight);
  }
}

void PropertyMixer::accumulateAdditive(double weight) {
  // The additive region starts at identity on the first additive weight; region 0 is then added
  // in, scaled by weight.
  if (cumulativeWeightAdditive == 0) setIdentity();
  mixBufferRegionAdditive(addIndex_ * valueSize, 0, weight);
  cumulativeWeightAdditive += weight;
}

void PropertyMixer::apply(int accuIndex) {
  const size_t s = valueSize;
  const size_t offset = s * static_cast<size_t>(accuIndex + 1);
  const double weight = cumulativeWeight;
  const double weightAdditive = cumulativeWeightAdditive;
  cumulativeWeight = 0;
  cumulativeWeightAdditive = 0;

  // Missing weight is filled from the original: a total of 0.6 mixes in the original value at t =
  // 0.4.
  if (weight < 1) mixBufferRegion(offset, origIndex_ * s, 1 - weight);
  if (weightAdditive > 0) mixBufferRegionAdditive(offset, addIndex_ * s, 1);

  const std::vector<double>& b = *buffer;
  // The binding is written only when regions 1 and 2 differ.
  for (size_t i = s; i < 2 * s; ++i) {
    if (b[i] != b[i + s]) {
      binding_->setValue(b, offset);
      break;
    }
  }
}

void PropertyMixer::saveOriginalState() {
  const size_t s = valueSize;
  std::vector<double>& b = *buffer;
  binding_->getValue(b, origIndex_ * s);
  // Both accumulators start as copies of the original; i % s picks the matching number of the
  // original region.
  for (size_t i = s; i < 3 * s; ++i) b[i] = b[origIndex_ * s + (i % s)];
  setIdentity();
  cumulativeWeight = 0;
  cumulativeWeightAdditive = 0;
}

void PropertyMixer::restoreOriginalState() {
  binding_->setValue(*buffer, origIndex_ * valueSize);
}

void PropertyMixer::mixBufferRegion(size_t dstOffset, size_t srcOffset, double t) {
  std::vector<double>& b = *buffer;
  switch (blend_) {
    case Blend::Linear: {
      const double s = 1 - t;
      for (size_t i = 0; i < valueSize; ++i) b[dstOffset + i] = b[dstOffset + i] * s + b[srcOffset + i] * t;
      break;
    }
    case Blend::Spherical:
      // Every four numbers are one quaternion (a longer value would be several).
      for (size_t i = 0; i + 4 <= valueSize; i += 4) {
        Quaternion::slerpFlat(b, dstOffset + i, b, dstOffset + i, b, srcOffset + i, t);
      }
      break;
    case Blend::Select:
      // Select keeps the destination unless t reaches 0.5.
      if (t >= 0.5) std::copy_n(b.begin() + srcOffset, valueSize, b.begin() + dstOffset);
      break;
  }
}

void PropertyMixer::mixBufferRegionAdditive(size_t dstOffset, size_t srcOffset, double t) {
  std::vector<double>& b = *buffer;
  switch (blend_) {
    case Blend::Linear:
      for (size_t i = 0; i < valueSize; ++i) b[dstOffset + i] += b[srcOffset + i] * t;
      break;
    case Blend::Spherical: {
      const size_t work = workIndex_ * valueSize;
      for (size_t i = 0; i + 4 <= valueSize; i += 4) {
        // The work region becomes dst times src as quaternions, then dst is slerped toward that
        // product by t.
        Quaternion::multiplyQuaternionsFlat(b, work + i, b, dstOffset + i, b, srcOffset + i);
        Quaternion::slerpFlat(b, dstOffset + i, b, dstOffset + i, b, work + i, t);
      }
      break;
    }
    case Blend::Select:
      if (t >= 0.5) std::copy_n(b.begin() + srcOffset, valueSize, b.begin() + dstOffset);
      break;
  }
}

void PropertyMixer::setIdentity() {
  std::vector<double>& b = *buffer;
  const size_t start = addIndex_ * valueSize;
  if (blend_ == Blend::Select) {
    std::copy_n(b.begin() + origIndex_ * valueSize, valueSize, b.begin() + start);
    return;
  }
  std::fill_n(b.begin() + start, valueSize, 0.0);
  // For one quaternion this leaves 0, 0, 0, 1; for Select the identity is the original value
  // itself.
  if (blend_ == Blend::Spherical && valueSize >= 4) b[start + 3] = 1;
}

}  // namespace terravox::engine
