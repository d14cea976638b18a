#include "terravox/engine/math/interpolants/CubicInterpolant.h"

#include <algorithm>
#include <utility>

namespace terravox::engine {
namespace {

// A missing neighbour is stood in for by the interval's other end sample with one of these weights. The
// interval's end tangent then becomes (0.5 - weight) times the interval's rise: -0.5 gives the straight line
// through the two samples, which a neighbour on that line (no curvature at the key) would give; 0.5 gives a flat
// tangent.
constexpr double zeroCurvatureWeight = -0.5;
constexpr double zeroSlopeWeight = 0.5;

const Interpolant::Settings defaultSettings;

}  // namespace

CubicInterpolant::CubicInterpolant(NumberView parameterPositions, NumberView sampleValues, size_t valueSize,
                                   std::shared_ptr<std::vector<double>> resultBuffer)
    : Interpolant(std::move(parameterPositions), std::move(sampleValues), valueSize, std::move(resultBuffer)),
      settings(std::make_shared<const Settings>()) {}

void CubicInterpolant::intervalChanged(size_t i1, double t0, double t1) {
  const NumberView& keys = parameterPositions;
  // An interval exists, so there are at least two keys and 1 <= i1 < n.
  const size_t n = keys.size();
  const Settings& endings = settings ? *settings : defaultSettings;
  const double halfDt = (t1 - t0) * 0.5;
  const size_t offset0 = (i1 - 1) * valueSize;
  const size_t offset1 = i1 * valueSize;

  if (i1 >= 2 && t0 - keys[i1 - 2] > 0) {
    weightPrev_ = halfDt / (t0 - keys[i1 - 2]);
    offsetPrev_ = (i1 - 2) * valueSize;
  } else {
    // Only the first interval has no key before it; anywhere else the key before is a jump.
    const int ending = i1 == 1 ? endings.endingStart : ZeroCurvatureEnding;
    // Wrapping around, the last key stands for the first, so the key before the first is the last but one.
    const double wrapGap = keys[n - 1] - keys[n - 2];
    if (ending == WrapAroundEnding && wrapGap > 0) {
      weightPrev_ = halfDt / wrapGap;
      offsetPrev_ = (n - 2) * valueSize;
    } else {
      weightPrev_ = ending == ZeroSlopeEnding ? zeroSlopeWeight : zeroCurvatureWeight;
      offsetPrev_ = offset1;
    }
  }

  if (i1 + 1 < n && keys[i1 + 1] - t1 > 0) {
    weightNext_ = halfDt / (keys[i1 + 1] - t1);
    offsetNext_ = (i1 + 1) * valueSize;
  } else {
    const int ending = i1 + 1 == n ? endings.endingEnd : ZeroCurvatureEnding;
    // Wrapping around, the key after the last (which stands for the first) is the second.
    const double wrapGap = keys[1] - keys[0];
    if (ending == WrapAroundEnding && wrapGap > 0) {
      weightNext_ = halfDt / wrapGap;
      offsetNext_ = valueSize;
    } else {
      weightNext_ = ending == ZeroSlopeEnding ? zeroSlopeWeight : zeroCurvatureWeight;
      offsetNext_ = offset0;
    }
  }
}

std::vector<double>& CubicInterpolant::interpolate(size_t i1, double t0, double t, double t1) {
  const NumberView& values = samples();
  // The samples may have shrunk since this interval was entered; its neighbours are then found again.
  if (std::max(offsetPrev_, offsetNext_) + valueSize > values.size()) intervalChanged(i1, t0, t1);

  std::vector<double>& target = result();
  const double wP = weightPrev_;
  const double wN = weightNext_;
  const double p = (t - t0) / (t1 - t0);
  const double pp = p * p;
  const double ppp = pp * p;
  const double sP = -wP * ppp + 2 * wP * pp - wP * p;
  const double s0 = (1 + wP) * ppp + (-1.5 - 2 * wP) * pp + (-0.5 + wP) * p + 1;
  const double s1 = (-1 - wN) * ppp + (1.5 + wN) * pp + 0.5 * p;
  const double sN = wN * ppp - wN * pp;
  const size_t offset1 = i1 * valueSize;
  const size_t offset0 = offset1 - valueSize;
  for (size_t i = 0; i < valueSize; ++i) {
    target[i] = sP * values[offsetPrev_ + i] + s0 * values[offset0 + i] + s1 * values[offset1 + i] +
                sN * values[offsetNext_ + i];
  }
  return target;
}

}  // namespace terravox::engine
