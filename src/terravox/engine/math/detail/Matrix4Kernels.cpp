#include "terravox/engine/math/detail/Matrix4Kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TERRAVOX_MATH_AVX2_KERNELS 1
#endif

namespace terravox::engine::detail {

void multiplyPortable(const float* a, const float* b, float* out) {
  const double a11 = a[0], a12 = a[4], a13 = a[8], a14 = a[12];
  const double a21 = a[1], a22 = a[5], a23 = a[9], a24 = a[13];
  const double a31 = a[2], a32 = a[6], a33 = a[10], a34 = a[14];
  const double a41 = a[3], a42 = a[7], a43 = a[11], a44 = a[15];
  const double b11 = b[0], b12 = b[4], b13 = b[8], b14 = b[12];
  const double b21 = b[1], b22 = b[5], b23 = b[9], b24 = b[13];
  const double b31 = b[2], b32 = b[6], b33 = b[10], b34 = b[14];
  const double b41 = b[3], b42 = b[7], b43 = b[11], b44 = b[15];
  out[0] = static_cast<float>(a11 * b11 + a12 * b21 + a13 * b31 + a14 * b41);
  out[4] = static_cast<float>(a11 * b12 + a12 * b22 + a13 * b32 + a14 * b42);
  out[8] = static_cast<float>(a11 * b13 + a12 * b23 + a13 * b33 + a14 * b43);
  out[12] = static_cast<float>(a11 * b14 + a12 * b24 + a13 * b34 + a14 * b44);
  out[1] = static_cast<float>(a21 * b11 + a22 * b21 + a23 * b31 + a24 * b41);
  out[5] = static_cast<float>(a21 * b12 + a22 * b22 + a23 * b32 + a24 * b42);
  out[9] = static_cast<float>(a21 * b13 + a22 * b23 + a23 * b33 + a24 * b43);
  out[13] = static_cast<float>(a21 * b14 + a22 * b24 + a23 * b34 + a24 * b44);
  out[2] = static_cast<float>(a31 * b11 + a32 * b21 + a33 * b31 + a34 * b41);
  out[6] = static_cast<float>(a31 * b12 + a32 * b22 + a33 * b32 + a34 * b42);
  out[10] = static_cast<float>(a31 * b13 + a32 * b23 + a33 * b33 + a34 * b43);
  out[14] = static_cast<float>(a31 * b14 + a32 * b24 + a33 * b34 + a34 * b44);
  out[3] = static_cast<float>(a41 * b11 + a42 * b21 + a43 * b31 + a44 * b41);
  out[7] = static_cast<float>(a41 * b12 + a42 * b22 + a43 * b32 + a44 * b42);
  out[11] = static_cast<float>(a41 * b13 + a42 * b23 + a43 * b33 + a44 * b43);
  out[15] = static_cast<float>(a41 * b14 + a42 * b24 + a43 * b34 + a44 * b44);
}

#if defined(TERRAVOX_MATH_AVX2_KERNELS)

namespace {

// Column c of the product is a's columns weighted by the entries of b's column c. Only AVX2 is enabled here, not
// FMA, so every multiply and add rounds separately exactly as in the portable kernel.
__attribute__((target("avx2"))) void multiplyAvx2(const float* a, const float* b, float* out) {
  const __m256d a1 = _mm256_cvtps_pd(_mm_loadu_ps(a));
  const __m256d a2 = _mm256_cvtps_pd(_mm_loadu_ps(a + 4));
  const __m256d a3 = _mm256_cvtps_pd(_mm_loadu_ps(a + 8));
  const __m256d a4 = _mm256_cvtps_pd(_mm_loadu_ps(a + 12));
  __m128 columns[4];
  for (int c = 0; c < 4; ++c) {
    const __m256d weights = _mm256_cvtps_pd(_mm_loadu_ps(b + 4 * c));
    __m256d sum = _mm256_mul_pd(a1, _mm256_permute4x64_pd(weights, 0x00));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(a2, _mm256_permute4x64_pd(weights, 0x55)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(a3, _mm256_permute4x64_pd(weights, 0xAA)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(a4, _mm256_permute4x64_pd(weights, 0xFF)));
    columns[c] = _mm256_cvtpd_ps(sum);
  }
  for (int c = 0; c < 4; ++c) _mm_storeu_ps(out + 4 * c, columns[c]);
}

}  // namespace

MultiplyKernel wideMultiplyKernel() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &multiplyAvx2 : nullptr;
}

#else

MultiplyKernel wideMultiplyKernel() {
  return nullptr;
}

#endif

// Starts as the portable kernel (constant-initialised, so valid even for callers that run during static
// initialisation) and is upgraded once at start-up, which spares every product a guard check.
MultiplyKernel chosenMultiplyKernel = &multiplyPortable;

namespace {

[[maybe_unused]] const bool kernelChosen = [] {
  if (const MultiplyKernel wide = wideMultiplyKernel()) chosenMultiplyKernel = wide;
  return true;
}();

}  // namespace

}  // namespace terravox::engine::detail
