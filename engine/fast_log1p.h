// log(1 + t) for 0 <= t <= 1, the range that ln cosh meets as log1p(exp(-2|u|)).
// With s = t / (2 + t), which lies in 0..1/3, log(1 + t) = 2 atanh(s)
//   = 2 (s + s^3/3 + s^5/5 + ...),
// and the series here stops after s^31. Every term left out is below the one before it
// times s^2 <= 1/9, so the rest is at most 2 s^33/33 x 9/8 < 1.3e-17 at s = 1/3: the
// result is within a few units in the last place of the exact value, with no branch and
// no library call. Both builds perform the same operations, so their results agree.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tindral {

namespace fastLog1pDetail {
// 2 / (2k + 1) for k = 15 down to 1.
constexpr double kTerms[15] = {2.0 / 31.0, 2.0 / 29.0, 2.0 / 27.0, 2.0 / 25.0, 2.0 / 23.0,
                               2.0 / 21.0, 2.0 / 19.0, 2.0 / 17.0, 2.0 / 15.0, 2.0 / 13.0,
                               2.0 / 11.0, 2.0 / 9.0,  2.0 / 7.0,  2.0 / 5.0,  2.0 / 3.0};
}  // namespace fastLog1pDetail

inline double fastLog1pUnit(double t) {
  using namespace fastLog1pDetail;
  const double s = t / (2.0 + t);
  const double z = s * s;
  double p = kTerms[0];
  for (int32_t k = 1; k < 15; ++k) p = p * z + kTerms[k];  // Horner in z
  return 2.0 * s + (s * z) * p;
}

// out[i] = fastLog1pUnit(t[i]) for i < n, two at a time where SSE2 is there, to the same bits.
inline void fastLog1pUnit(const double* t, double* out, int32_t n) {
  using namespace fastLog1pDetail;
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= n; i += 2) {
    const __m128d tv = _mm_loadu_pd(t + i);
    const __m128d s = _mm_div_pd(tv, _mm_add_pd(_mm_set1_pd(2.0), tv));
    const __m128d z = _mm_mul_pd(s, s);
    __m128d p = _mm_set1_pd(kTerms[0]);
    for (int32_t k = 1; k < 15; ++k) p = _mm_add_pd(_mm_mul_pd(p, z), _mm_set1_pd(kTerms[k]));
    _mm_storeu_pd(out + i, _mm_add_pd(_mm_mul_pd(_mm_set1_pd(2.0), s), _mm_mul_pd(_mm_mul_pd(s, z), p)));
  }
#endif
  for (; i < n; ++i) out[i] = fastLog1pUnit(t[i]);
}

}  // namespace Tindral
