// exp(y) for y <= 0, as Heat's ln cosh needs it for exp(-2|u|). y = k ln 2 + r with k the
// nearest integer to y / ln 2 and |r| <= ln 2 / 2 (ln 2 in two parts, the first short
// enough that k times it is exact); e^r is the Taylor series to r^13, whose remainder is
// below r^14 / 14! < 5e-18, and 2^k is put together from its bits. Arguments below -708
// are raised to -708 first, so 2^k stays a normal number: there e^y is below 3.4e-308,
// which no sum with |u| >= 354 can tell from zero. Scalar and vector forms perform the
// same operations, so their results agree to the bit.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tindral {

namespace fastExpDetail {
constexpr double kLowest = -708.0;
constexpr double kLog2e = 1.4426950408889634;
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 32 significant bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;
// 1/n! for n = 13 down to 0.
constexpr double kTerms[14] = {1.0 / 6227020800.0,
                               1.0 / 479001600.0,
                               1.0 / 39916800.0,
                               1.0 / 3628800.0,
                               1.0 / 362880.0,
                               1.0 / 40320.0,
                               1.0 / 5040.0,
                               1.0 / 720.0,
                               1.0 / 120.0,
                               1.0 / 24.0,
                               1.0 / 6.0,
                               1.0 / 2.0,
                               1.0,
                               1.0};
}  // namespace fastExpDetail

inline double fastExpNonPositive(double y) {
  using namespace fastExpDetail;
  const double v = y > kLowest ? y : kLowest;  // not a number goes to kLowest too
  // v log2 e - 0.5 is negative, so truncating it toward zero rounds v log2 e to the nearest.
  const int32_t k = static_cast<int32_t>(v * kLog2e - 0.5);
  const double kd = static_cast<double>(k);
  const double r = (v - kd * kLn2Hi) - kd * kLn2Lo;
  double p = kTerms[0];
  for (int32_t i = 1; i < 14; ++i) p = p * r + kTerms[i];
  return p * std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

// out[i] = fastExpNonPositive(y[i]) for i < n, two at a time where SSE2 is there.
inline void fastExpNonPositive(const double* y, double* out, int32_t n) {
  using namespace fastExpDetail;
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= n; i += 2) {
    // maxpd gives its second operand when either is not a number, as the scalar form does.
    const __m128d v = _mm_max_pd(_mm_loadu_pd(y + i), _mm_set1_pd(kLowest));
    const __m128i k = _mm_cvttpd_epi32(_mm_sub_pd(_mm_mul_pd(v, _mm_set1_pd(kLog2e)), _mm_set1_pd(0.5)));
    const __m128d kd = _mm_cvtepi32_pd(k);
    const __m128d r =
        _mm_sub_pd(_mm_sub_pd(v, _mm_mul_pd(kd, _mm_set1_pd(kLn2Hi))), _mm_mul_pd(kd, _mm_set1_pd(kLn2Lo)));
    __m128d p = _mm_set1_pd(kTerms[0]);
    for (int32_t t = 1; t < 14; ++t) p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(kTerms[t]));
    const __m128i biased = _mm_add_epi32(k, _mm_set1_epi32(1023));
    const __m128d scale =
        _mm_castsi128_pd(_mm_slli_epi64(_mm_unpacklo_epi32(biased, _mm_setzero_si128()), 52));
    _mm_storeu_pd(out + i, _mm_mul_pd(p, scale));
  }
#endif
  for (; i < n; ++i) out[i] = fastExpNonPositive(y[i]);
}

}  // namespace Tindral
