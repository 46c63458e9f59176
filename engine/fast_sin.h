// The sub oscillator's sine: float(sin(2 pi x phase)) for a chunk of phases, two at a time.
// The argument is the double 2 pi x phase as the plain formula forms it; the reduction by
// pi/2 uses a three-part split of pi/2 and the polynomials are Taylor series to the 17th
// power, so the double result is within a few units of the exact sine and the float
// almost always equals the C library's. Scalar and vector forms do the same operations.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/math_constants.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tindral {

namespace fastSinDetail {
constexpr double kTwoOverPi = 0.6366197723675814;
// pi/2 = kPio2A + kPio2B + kPio2C; the first two have 33 significant bits, so their
// products with a quadrant count below 2^20 are exact.
constexpr double kPio2A = 1.5707963267341256;
constexpr double kPio2B = 6.077100506303966e-11;
constexpr double kPio2C = 2.0222662487959506e-21;
// 1/n! with alternating signs.
constexpr double kS1 = -1.0 / 6.0, kS2 = 1.0 / 120.0, kS3 = -1.0 / 5040.0, kS4 = 1.0 / 362880.0,
                 kS5 = -1.0 / 39916800.0, kS6 = 1.0 / 6227020800.0, kS7 = -1.0 / 1307674368000.0,
                 kS8 = 1.0 / 355687428096000.0;
constexpr double kC1 = -1.0 / 2.0, kC2 = 1.0 / 24.0, kC3 = -1.0 / 720.0, kC4 = 1.0 / 40320.0,
                 kC5 = -1.0 / 3628800.0, kC6 = 1.0 / 479001600.0, kC7 = -1.0 / 87178291200.0,
                 kC8 = 1.0 / 20922789888000.0;

// x reduced to the nearest quarter turn k and r = x - k pi/2 (|r| <= pi/4, in three parts
// for exactness), with sin r and cos r from their polynomials.
struct Reduced {
  int32_t quadrant;
  double sinR;
  double cosR;
};

inline Reduced reduce(double x) {
  const int32_t k = static_cast<int32_t>(x * kTwoOverPi + 0.5);  // nearest quarter turn
  const double kd = static_cast<double>(k);
  const double r = ((x - kd * kPio2A) - kd * kPio2B) - kd * kPio2C;  // |r| <= pi/4
  const double z = r * r;
  double s = kS8;
  s = s * z + kS7;
  s = s * z + kS6;
  s = s * z + kS5;
  s = s * z + kS4;
  s = s * z + kS3;
  s = s * z + kS2;
  s = s * z + kS1;
  const double sinR = r + (r * z) * s;
  double c = kC8;
  c = c * z + kC7;
  c = c * z + kC6;
  c = c * z + kC5;
  c = c * z + kC4;
  c = c * z + kC3;
  c = c * z + kC2;
  c = c * z + kC1;
  const double cosR = 1.0 + z * c;
  return {k, sinR, cosR};
}
}  // namespace fastSinDetail

// Phases for which fastSinOfPhase holds: 0 <= phase < kFastSinLimit.
inline constexpr double kFastSinLimit = 1000.0;

inline float fastSinOfPhase(double phase) {
  using namespace fastSinDetail;
  const Reduced q = reduce(kTwoPi * phase);
  const double v = (q.quadrant & 1) ? q.cosR : q.sinR;
  return static_cast<float>((q.quadrant & 2) ? -v : v);
}

// sin x and cos x together, from one reduction, for 0 <= x < 2 pi x kFastSinLimit; each
// within a few units in the last place of the exact value.
inline void fastSinCos(double x, double& sinX, double& cosX) {
  using namespace fastSinDetail;
  const Reduced q = reduce(x);
  // Quadrant k: sin x = (sin r, cos r, -sin r, -cos r), cos x the same a quadrant on.
  const int32_t k = q.quadrant;
  const double a = (k & 1) ? q.cosR : q.sinR;
  const double b = (k & 1) ? q.sinR : q.cosR;
  sinX = (k & 2) ? -a : a;
  cosX = ((k + 1) & 2) ? -b : b;
}

// float(sin(2 pi x phase)) for any phase: the form above within its range, else the
// C library's sine.
inline float sinOfPhase(double phase) {
  if (phase >= 0.0 && phase < kFastSinLimit) return fastSinOfPhase(phase);
  return static_cast<float>(std::sin(kTwoPi * phase));
}

// out[f] = fastSinOfPhase(phase[f]) for f < n; every phase within 0..kFastSinLimit.
inline void fastSinOfPhases(const double* phase, float* out, int32_t n) {
  using namespace fastSinDetail;
  int32_t f = 0;
#if defined(__SSE2__)
  auto step = [](__m128d p, __m128d z, double c) { return _mm_add_pd(_mm_mul_pd(p, z), _mm_set1_pd(c)); };
  const __m128i oneBit = _mm_set1_epi32(1);
  const __m128i twoBit = _mm_set1_epi32(2);
  for (; f + 2 <= n; f += 2) {
    const __m128d x = _mm_mul_pd(_mm_set1_pd(kTwoPi), _mm_loadu_pd(phase + f));
    const __m128i k = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kTwoOverPi)), _mm_set1_pd(0.5)));
    const __m128d kd = _mm_cvtepi32_pd(k);
    const __m128d r = _mm_sub_pd(
        _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(kd, _mm_set1_pd(kPio2A))), _mm_mul_pd(kd, _mm_set1_pd(kPio2B))),
        _mm_mul_pd(kd, _mm_set1_pd(kPio2C)));
    const __m128d z = _mm_mul_pd(r, r);
    __m128d s = _mm_set1_pd(kS8);
    s = step(s, z, kS7);
    s = step(s, z, kS6);
    s = step(s, z, kS5);
    s = step(s, z, kS4);
    s = step(s, z, kS3);
    s = step(s, z, kS2);
    s = step(s, z, kS1);
    const __m128d sinR = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, z), s));
    __m128d c = _mm_set1_pd(kC8);
    c = step(c, z, kC7);
    c = step(c, z, kC6);
    c = step(c, z, kC5);
    c = step(c, z, kC4);
    c = step(c, z, kC3);
    c = step(c, z, kC2);
    c = step(c, z, kC1);
    const __m128d cosR = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(z, c));
    // Per 64-bit lane: odd quadrants take the cosine, quadrants 2 and 3 flip the sign.
    const __m128i odd32 = _mm_cmpeq_epi32(_mm_and_si128(k, oneBit), oneBit);
    const __m128d odd = _mm_castsi128_pd(_mm_shuffle_epi32(odd32, _MM_SHUFFLE(1, 1, 0, 0)));
    const __m128i sign32 = _mm_slli_epi32(_mm_and_si128(k, twoBit), 30);
    const __m128d sign = _mm_castsi128_pd(_mm_unpacklo_epi32(_mm_setzero_si128(), sign32));
    const __m128d v = _mm_or_pd(_mm_and_pd(odd, cosR), _mm_andnot_pd(odd, sinR));
    const __m128 result = _mm_cvtpd_ps(_mm_xor_pd(v, sign));
    out[f] = _mm_cvtss_f32(result);
    out[f + 1] = _mm_cvtss_f32(_mm_shuffle_ps(result, result, _MM_SHUFFLE(1, 1, 1, 1)));
  }
#endif
  for (; f < n; ++f) out[f] = fastSinOfPhase(phase[f]);
}

}  // namespace Tindral
