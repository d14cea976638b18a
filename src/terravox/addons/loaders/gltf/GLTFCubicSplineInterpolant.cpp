/*
 * Evaluates glTF cubic-spline tracks. Inside each key's triple of in-tangent, value and
 * out-tangent groups, it finds the values and tangents that the Hermite formula needs. The base
 * Interpolant is handed valueSize * 3 as the stride per key, and the result is written into its
 * shared buffer.
 */
#include "terravox/addons/loaders/gltf/GLTFCubicSplineInterpolant.h"

#include <cmath>
#include <utility>

namespace terravox::addons {

GLTFCubicSplineInterpolant::GLTFCubicSplineInterpolant(engine::NumberView parameterPositions,
                                                       engine::NumberView sampleValues, size_t valueSize,
                                                       std::shared_ptr<std::vector<double>> resultBuffer,
                                                       bool unitLength)
    : Interpolant(std::move(parameterPositions), std::move(sampleValues), valueSize, std::move(resultBuffer),
                  valueSize * 3),
      unitLength_(unitLength) {}

std::vector<double>& GLTFCubicSplineInterpolant::copySampleValue(size_t index) {
  // Skips the in-tangent group. With valueSize 4, key 2 starts at 2 * 12 = 24, and its value group
  // starts at 28.
  return copySamples(index * valueSize * 3 + valueSize);
}

std::vector<double>& GLTFCubicSplineInterpolant::interpolate(size_t i1, double t0, double t, double t1) {
  std::vector<double>& target = result();
  const engine::NumberView& values = samples();
  const size_t groupSize = valueSize;
  const double dt = t1 - t0;
  // p runs from 0 at key i1-1 to 1 at key i1. Stored tangents are multiplied by dt below, so they
  // enter the curve per unit of p.
  const double p = (t - t0) / dt;
  const double pp = p * p;
  const double ppp = pp * p;
  // Hermite basis: value 0, tangent 0, value 1, tangent 1.
  const double s2 = -2 * ppp + 3 * pp;
  const double s3 = ppp - pp;
  const double s0 = 1 - s2;
  const double s1 = s3 - pp + p;
  const size_t offset1 = i1 * groupSize * 3;
  // Key i1 is the later key and offset0 is the key before it, so i1 must be at least 1.
  const size_t offset0 = offset1 - groupSize * 3;
  for (size_t i = 0; i < groupSize; ++i) {
    // The curve uses the earlier key's value and out-tangent, and the later key's value and
    // in-tangent.
    const double p0 = values[offset0 + groupSize + i];
    const double m0 = values[offset0 + groupSize * 2 + i] * dt;
    const double p1 = values[offset1 + groupSize + i];
    const double m1 = values[offset1 + i] * dt;
    target[i] = s0 * p0 + s1 * m0 + s2 * p1 + s3 * m1;
  }
  if (unitLength_) {
    double squared = 0;
    for (size_t i = 0; i < groupSize; ++i) squared += target[i] * target[i];
    if (squared > 0) {
      const double length = std::sqrt(squared);
      for (size_t i = 0; i < groupSize; ++i) target[i] /= length;
    } else {
      // Dividing by a zero length would produce NaN, so a zero vector is replaced by zeros ending
      // in 1.
      for (size_t i = 0; i < groupSize; ++i) target[i] = i + 1 == groupSize ? 1 : 0;
    }
  }
  return target;
}

}  // namespace terravox::addons
