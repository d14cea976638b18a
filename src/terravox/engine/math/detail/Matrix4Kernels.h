#pragma once

namespace terravox::engine::detail {

// out = a x b for column-major 4x4 float matrices, each product term widened to double, summed in double in the
// order k = 1 .. 4 and rounded to float once. All of a and b are read before out is written, so out may be a or b.
using MultiplyKernel = void (*)(const float* a, const float* b, float* out);

// Plain C++, for every processor.
void multiplyPortable(const float* a, const float* b, float* out);

// The same operations four doubles at a time, bit for bit the same results; null when the processor lacks AVX2.
MultiplyKernel wideMultiplyKernel();

// The fastest kernel this processor runs, chosen once at start-up (the portable one until then).
extern MultiplyKernel chosenMultiplyKernel;
inline MultiplyKernel multiplyKernel() {
  return chosenMultiplyKernel;
}

}  // namespace terravox::engine::detail
