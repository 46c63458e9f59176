// The voice filter over one chunk: two voices at a time in the four lanes of a vector
// (voice a left, voice a right, voice b left, voice b right), each lane doing exactly the
// steps of Svf::tick, so the outputs are those of filtering each channel on its own. The
// filter type is a template argument: 0 low-pass 12 dB, 1 low-pass 24 dB (the second
// section ticked with the first's low output), 2 band-pass, 3 high-pass.
#pragma once

#include <cstdint>

#include "engine/svf.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace Tindral::voiceFilter {

// One voice's filter work for a chunk.
struct Job {
  Svf* left1;  // the voice's sections
  Svf* left2;
  Svf* right1;
  Svf* right2;
  SvfCoefficients first;
  SvfCoefficients second;  // the 24 dB low-pass's second section
  const float* inLeft;     // driven inputs
  const float* inRight;
  float* outLeft;
  float* outRight;
};

template <int32_t Type>
inline float pick(const SvfOutputs& o) {
  if constexpr (Type == 2) return o.band;
  if constexpr (Type == 3) return o.high;
  return o.low;
}

// One voice on its own, channel by channel.
template <int32_t Type>
inline void filterOne(Job& j, int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    const SvfOutputs l = j.left1->tick(j.inLeft[f], j.first);
    const SvfOutputs r = j.right1->tick(j.inRight[f], j.first);
    if constexpr (Type == 1) {
      j.outLeft[f] = j.left2->tick(l.low, j.second).low;
      j.outRight[f] = j.right2->tick(r.low, j.second).low;
    } else {
      j.outLeft[f] = pick<Type>(l);
      j.outRight[f] = pick<Type>(r);
    }
  }
}

#if defined(__SSE2__)
// Section state and coefficients of four channels in vector lanes.
struct Lanes {
  __m128 ic1, ic2, a1, a2, a3, k;

  Lanes(const Svf& s0, const Svf& s1, const Svf& s2, const Svf& s3, const SvfCoefficients& ca,
        const SvfCoefficients& cb)
      : ic1(_mm_setr_ps(s0.ic1, s1.ic1, s2.ic1, s3.ic1)),
        ic2(_mm_setr_ps(s0.ic2, s1.ic2, s2.ic2, s3.ic2)),
        a1(_mm_setr_ps(ca.a1, ca.a1, cb.a1, cb.a1)),
        a2(_mm_setr_ps(ca.a2, ca.a2, cb.a2, cb.a2)),
        a3(_mm_setr_ps(ca.a3, ca.a3, cb.a3, cb.a3)),
        k(_mm_setr_ps(ca.k, ca.k, cb.k, cb.k)) {}

  // Svf::tick lane by lane; returns low, sets band and high.
  __m128 tick(__m128 x, __m128& band, __m128& high) {
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 u = _mm_sub_ps(x, ic2);
    const __m128 bp = _mm_add_ps(_mm_mul_ps(a1, ic1), _mm_mul_ps(a2, u));
    const __m128 lp = _mm_add_ps(_mm_add_ps(ic2, _mm_mul_ps(a2, ic1)), _mm_mul_ps(a3, u));
    ic1 = _mm_sub_ps(_mm_mul_ps(two, bp), ic1);
    ic2 = _mm_sub_ps(_mm_mul_ps(two, lp), ic2);
    band = bp;
    high = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(k, bp)), lp);
    return lp;
  }

  void store(Svf& s0, Svf& s1, Svf& s2, Svf& s3) const {
    alignas(16) float i1[4], i2[4];
    _mm_store_ps(i1, ic1);
    _mm_store_ps(i2, ic2);
    s0 = {i1[0], i2[0]};
    s1 = {i1[1], i2[1]};
    s2 = {i1[2], i2[2]};
    s3 = {i1[3], i2[3]};
  }
};

// Voices a and b together.
template <int32_t Type>
inline void filterPair(Job& a, Job& b, int32_t n) {
  Lanes first(*a.left1, *a.right1, *b.left1, *b.right1, a.first, b.first);
  Lanes second(*a.left2, *a.right2, *b.left2, *b.right2, a.second, b.second);
  auto step = [&](__m128 x) {
    __m128 band, high;
    const __m128 low = first.tick(x, band, high);
    if constexpr (Type == 1) {
      __m128 band2, high2;
      return second.tick(low, band2, high2);
    } else if constexpr (Type == 2) {
      return band;
    } else if constexpr (Type == 3) {
      return high;
    } else {
      return low;
    }
  };
  int32_t f = 0;
  // Four frames at a time: the four channels' inputs are transposed into one vector per
  // frame, and the outputs back.
  for (; f + 4 <= n; f += 4) {
    __m128 x0 = _mm_loadu_ps(a.inLeft + f);
    __m128 x1 = _mm_loadu_ps(a.inRight + f);
    __m128 x2 = _mm_loadu_ps(b.inLeft + f);
    __m128 x3 = _mm_loadu_ps(b.inRight + f);
    _MM_TRANSPOSE4_PS(x0, x1, x2, x3);
    __m128 y0 = step(x0);
    __m128 y1 = step(x1);
    __m128 y2 = step(x2);
    __m128 y3 = step(x3);
    _MM_TRANSPOSE4_PS(y0, y1, y2, y3);
    _mm_storeu_ps(a.outLeft + f, y0);
    _mm_storeu_ps(a.outRight + f, y1);
    _mm_storeu_ps(b.outLeft + f, y2);
    _mm_storeu_ps(b.outRight + f, y3);
  }
  for (; f < n; ++f) {
    const __m128 y = step(_mm_setr_ps(a.inLeft[f], a.inRight[f], b.inLeft[f], b.inRight[f]));
    alignas(16) float out[4];
    _mm_store_ps(out, y);
    a.outLeft[f] = out[0];
    a.outRight[f] = out[1];
    b.outLeft[f] = out[2];
    b.outRight[f] = out[3];
  }
  first.store(*a.left1, *a.right1, *b.left1, *b.right1);
  // The second section runs only for the 24 dB low-pass; otherwise its state stays put.
  if constexpr (Type == 1) second.store(*a.left2, *a.right2, *b.left2, *b.right2);
}
#endif

// Every job, in pairs where vectors are available.
template <int32_t Type>
inline void filterAll(Job* jobs, int32_t count, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= count; i += 2) filterPair<Type>(jobs[i], jobs[i + 1], n);
#endif
  for (; i < count; ++i) filterOne<Type>(jobs[i], n);
}

}  // namespace Tindral::voiceFilter
