// Hyperbolic tangent in single precision for the voice's per-frame saturators (filter
// drive, square sub), four values at a time. Over every float it is within one unit in
// the last place of the exactly rounded tanh (the C library's tanhf is within two), and
// the scalar and the vector forms perform the same operations, so both give the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tindral {

namespace fastTanhDetail {
// Below this magnitude an odd polynomial, above it 1 - 2 / (e^2a + 1), which has no
// cancellation there.
constexpr float kSplit = 0.625f;
// P(z) with tanh(a) = a + a^3 P(a^2) on a < 0.625: least-squares fit of the relative error.
constexpr float kP0 = -3.333333066e-01f;
constexpr float kP1 = 1.333320134e-01f;
constexpr float kP2 = -5.394625284e-02f;
constexpr float kP3 = 2.169820947e-02f;
constexpr float kP4 = -8.171788642e-03f;
constexpr float kP5 = 2.138226205e-03f;
// e^y = 2^k e^r with r = y - k ln 2, ln 2 split so that k * kLn2High is exact.
constexpr float kLog2e = 1.44269504f;
constexpr float kLn2High = 0.693359375f;
constexpr float kLn2Low = -2.12194440e-4f;
// tanh(10) rounds to 1, so 2a is capped before the exponential can overflow.
constexpr float kMaxTwoA = 20.0f;
}  // namespace fastTanhDetail

inline float fastTanh(float x) {
  using namespace fastTanhDetail;
  const float a = std::fabs(x);
  const float z = a * a;
  float p = kP5;
  p = p * z + kP4;
  p = p * z + kP3;
  p = p * z + kP2;
  p = p * z + kP1;
  p = p * z + kP0;
  const float small = a + (a * z) * p;

  const float y = std::min(kMaxTwoA, 2.0f * a);  // NaN becomes the cap
  const int32_t k = static_cast<int32_t>(y * kLog2e + 0.5f);
  const float kf = static_cast<float>(k);
  const float r = (y - kf * kLn2High) - kf * kLn2Low;
  float e = 1.0f / 5040.0f;  // Taylor terms of e^r, |r| <= 0.35
  e = e * r + 1.0f / 720.0f;
  e = e * r + 1.0f / 120.0f;
  e = e * r + 1.0f / 24.0f;
  e = e * r + 1.0f / 6.0f;
  e = e * r + 0.5f;
  e = e * r + 1.0f;
  e = e * r + 1.0f;
  e = e * std::bit_cast<float>((k + 127) << 23);
  const float large = 1.0f - 2.0f / (e + 1.0f);

  return std::copysign(a < kSplit ? small : large, x);
}

#if defined(__SSE2__)
// fastTanh of in[0..3] into out[0..3], with the same operations lane by lane.
inline void fastTanh4(const float* in, float* out) {
  using namespace fastTanhDetail;
  const __m128 x = _mm_loadu_ps(in);
  const __m128 signBit = _mm_set1_ps(-0.0f);
  const __m128 a = _mm_andnot_ps(signBit, x);
  const __m128 z = _mm_mul_ps(a, a);
  __m128 p = _mm_set1_ps(kP5);
  p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(kP4));
  p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(kP3));
  p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(kP2));
  p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(kP1));
  p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(kP0));
  const __m128 small = _mm_add_ps(a, _mm_mul_ps(_mm_mul_ps(a, z), p));

  // minps returns its second operand for NaN, as std::min(cap, y) does.
  const __m128 y = _mm_min_ps(_mm_add_ps(a, a), _mm_set1_ps(kMaxTwoA));
  const __m128i k = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(y, _mm_set1_ps(kLog2e)), _mm_set1_ps(0.5f)));
  const __m128 kf = _mm_cvtepi32_ps(k);
  const __m128 r =
      _mm_sub_ps(_mm_sub_ps(y, _mm_mul_ps(kf, _mm_set1_ps(kLn2High))), _mm_mul_ps(kf, _mm_set1_ps(kLn2Low)));
  __m128 e = _mm_set1_ps(1.0f / 5040.0f);
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(1.0f / 720.0f));
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(1.0f / 120.0f));
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(1.0f / 24.0f));
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(1.0f / 6.0f));
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(0.5f));
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(1.0f));
  e = _mm_add_ps(_mm_mul_ps(e, r), _mm_set1_ps(1.0f));
  const __m128 scale = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(k, _mm_set1_epi32(127)), 23));
  e = _mm_mul_ps(e, scale);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 large = _mm_sub_ps(one, _mm_div_ps(_mm_set1_ps(2.0f), _mm_add_ps(e, one)));

  const __m128 useSmall = _mm_cmplt_ps(a, _mm_set1_ps(kSplit));
  const __m128 t = _mm_or_ps(_mm_and_ps(useSmall, small), _mm_andnot_ps(useSmall, large));
  _mm_storeu_ps(out, _mm_or_ps(t, _mm_and_ps(signBit, x)));
}
#endif

// In place over n values.
inline void fastTanh(float* x, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) fastTanh4(x + i, x + i);
#endif
  for (; i < n; ++i) x[i] = fastTanh(x[i]);
}

}  // namespace Tindral
