// The voice's loops over the frames of one chunk, one unison copy at a time. Each does for
// up to 16 frames what WavetableBank::read and the phase update do for one frame, with the
// same operations per frame, so the results are the same bits: in SSE2 vector lanes where
// the build has them (every x86-64 build), and as plain loops for the rest.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tindral::voiceKernels {

inline constexpr int32_t kMaxFrames = 16;
inline constexpr int32_t kMaxCopies = 8;

// Phases below this keep phase * 2048 inside the int32 range, so the index arithmetic can
// use 32-bit conversions (which vectorise) and still equal the read's 64-bit truncation.
inline constexpr double kSmallPhase = 1.0e6;

// The phases a copy reads at (each frame's value before its advance) and the phase it is
// left at: the increment added and 1 subtracted once on reaching 1. A true recurrence.
inline double advancePhases(double phase, double increment, double* out, int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    out[f] = phase;
    phase += increment;
    if (phase >= 1.0) phase -= 1.0;
  }
  return phase;
}

// advancePhases for `count` copies, two at a time in the lanes of a vector where
// available (each lane does exactly the scalar steps), all pairs in one loop so that
// their recurrences run side by side. count is at most kMaxCopies; out[i] receives copy
// i's phases.
inline void advanceCopies(double* phases, const double* increments, int32_t count, double (*out)[kMaxFrames],
                          int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const int32_t pairs = count / 2;
  if (pairs > 0) {
    const __m128d one = _mm_set1_pd(1.0);
    __m128d p[kMaxCopies / 2], d[kMaxCopies / 2];
    for (int32_t j = 0; j < pairs; ++j) {
      p[j] = _mm_loadu_pd(phases + 2 * j);
      d[j] = _mm_loadu_pd(increments + 2 * j);
    }
    for (int32_t f = 0; f < n; ++f) {
      for (int32_t j = 0; j < pairs; ++j) {
        _mm_storel_pd(out[2 * j] + f, p[j]);
        _mm_storeh_pd(out[2 * j + 1] + f, p[j]);
        const __m128d next = _mm_add_pd(p[j], d[j]);
        p[j] = _mm_sub_pd(next, _mm_and_pd(_mm_cmpge_pd(next, one), one));  // minus 1, or minus 0
      }
    }
    for (int32_t j = 0; j < pairs; ++j) _mm_storeu_pd(phases + 2 * j, p[j]);
    i = 2 * pairs;
  }
#endif
  for (; i < count; ++i) phases[i] = advancePhases(phases[i], increments[i], out[i], n);
}

// True when every phase that advancePhases produces from (phase, increment) over n frames,
// and anything up to `extra` away from it, is small. NaN answers false.
inline bool phasesStaySmall(double phase, double increment, int32_t n, double extra = 0.0) {
  return (phase + increment * n + extra < kSmallPhase) & (phase >= 0.0);  // no branch: it vectorises
}

// Sample index (0..2047) and fraction of read phases of any size, with the read's own
// 64-bit truncation (readCopy does this for small phases).
inline void sampleIndicesWide(const double* phase, int32_t* index, float* part, int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    const double s = phase[f] * 2048.0;
    const int64_t si = static_cast<int64_t>(s);
    part[f] = static_cast<float>(s - static_cast<double>(si));
    index[f] = static_cast<int32_t>(si & 2047);
  }
}

// The bilinear read: between samples in both frames' rows, then between the frames.
inline void interpolate(const float* rowA, const float* rowB, float framePart, const int32_t* index,
                        const float* part, float* out, int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    const int32_t i = index[f];
    const float va = rowA[i] + (rowA[i + 1] - rowA[i]) * part[f];
    const float vb = rowB[i] + (rowB[i + 1] - rowB[i]) * part[f];
    out[f] = va + (vb - va) * framePart;
  }
}

// One copy's contribution, added after the copies before it.
inline void accumulate(const float* s, float level, float gainLeft, float gainRight, float* sumL, float* sumR,
                       int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    const float value = level * s[f];
    sumL[f] += value * gainLeft;
    sumR[f] += value * gainRight;
  }
}

// Phase-modulated read phases of any size: the fractional part of phase + m * depth.
inline void modulatedPhasesWide(const double* phase, const float* m, double depth, double* out, int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    const double x = phase[f] + static_cast<double>(m[f]) * depth;
    out[f] = x - std::floor(x);
  }
}

// Largest |m| over n values; NaN gives NaN, so that a test `< limit` on it fails.
inline float largestMagnitude(const float* m, int32_t n) {
  float largest = 0.0f;
  int32_t f = 0;
#if defined(__SSE2__)
  // Four running maxima; the maximum of values that are all numbers is the same whatever
  // the order. A NaN is only noted here, and then the plain loop below gives the answer.
  __m128 largest4 = _mm_setzero_ps();
  __m128 nan4 = _mm_setzero_ps();
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  for (; f + 4 <= n; f += 4) {
    const __m128 a = _mm_and_ps(_mm_loadu_ps(m + f), magnitude);
    nan4 = _mm_or_ps(nan4, _mm_cmpunord_ps(a, a));
    largest4 = _mm_max_ps(a, largest4);
  }
  if (_mm_movemask_ps(nan4) != 0) {
    f = 0;
  } else {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest4);
    for (float a : lanes) largest = a > largest ? a : largest;
  }
#endif
  for (; f < n; ++f) {
    const float a = std::fabs(m[f]);
    largest = a > largest || a != a ? a : largest;
  }
  return largest;
}

// The gains with which a copy's samples are added to the sums.
struct CopyGains {
  float level;
  float left;
  float right;
};

// Consecutive copies of one oscillator, every phase of them small: what the AVX2 kernel
// reads for all of them in one pass.
struct CopyRun {
  const float* const* rowA;           // per copy, frame fa of its band level
  const float* const* rowB;           // per copy, frame fb
  const double (*phase)[kMaxFrames];  // per copy, its read phases
  const float* gainLeft;              // per copy
  const float* gainRight;
  float level;
  float framePart;
  int32_t count;
};

// One copy over the chunk in one pass: read phase (phase + m * depth, fractional part, when
// kModulated), index arithmetic, bilinear read, and with kAdd the gains and sums; raw,
// when not null, receives the samples themselves. Every phase, and every modulated sum,
// must be small (see phasesStaySmall). Four frames at a time in vector lanes, the rest
// one by one; both do the same operations per frame.
template <bool kModulated, bool kAdd>
inline void readCopy(const float* rowA, const float* rowB, float framePart, const double* phase,
                     const float* m, double depth, CopyGains g, float* sumL, float* sumR, float* raw,
                     int32_t n) {
  int32_t f = 0;
#if defined(__SSE2__)
  const __m128d k2048 = _mm_set1_pd(2048.0);
  const __m128d zero = _mm_setzero_pd();
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d dep = _mm_set1_pd(depth);
  const __m128i mask = _mm_set1_epi32(2047);
  const __m128 fp = _mm_set1_ps(framePart);
  const __m128 level = _mm_set1_ps(g.level);
  const __m128 gainL = _mm_set1_ps(g.left);
  const __m128 gainR = _mm_set1_ps(g.right);
  // x - trunc(x), moved up by 1 when negative: exactly x - floor(x) here.
  auto fraction = [&](__m128d x) {
    const __m128d r = _mm_sub_pd(x, _mm_cvtepi32_pd(_mm_cvttpd_epi32(x)));
    return _mm_add_pd(r, _mm_and_pd(_mm_cmplt_pd(r, zero), one));
  };
  // Samples i and i + 1 of a row for four indices: (row[i0..3]) and (row[i0..3 + 1]).
  auto gather = [](const float* row, const uint32_t* idx, __m128& lo, __m128& hi) {
    const __m128 empty = _mm_setzero_ps();
    const __m128 r01 = _mm_loadh_pi(_mm_loadl_pi(empty, reinterpret_cast<const __m64*>(row + idx[0])),
                                    reinterpret_cast<const __m64*>(row + idx[1]));
    const __m128 r23 = _mm_loadh_pi(_mm_loadl_pi(empty, reinterpret_cast<const __m64*>(row + idx[2])),
                                    reinterpret_cast<const __m64*>(row + idx[3]));
    lo = _mm_shuffle_ps(r01, r23, _MM_SHUFFLE(2, 0, 2, 0));
    hi = _mm_shuffle_ps(r01, r23, _MM_SHUFFLE(3, 1, 3, 1));
  };
  for (; f + 4 <= n; f += 4) {
    __m128d p01 = _mm_loadu_pd(phase + f);
    __m128d p23 = _mm_loadu_pd(phase + f + 2);
    if constexpr (kModulated) {
      const __m128 mm = _mm_loadu_ps(m + f);
      p01 = fraction(_mm_add_pd(p01, _mm_mul_pd(_mm_cvtps_pd(mm), dep)));
      p23 = fraction(_mm_add_pd(p23, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(mm, mm)), dep)));
    }
    const __m128d s01 = _mm_mul_pd(p01, k2048);
    const __m128d s23 = _mm_mul_pd(p23, k2048);
    const __m128i i01 = _mm_cvttpd_epi32(s01);
    const __m128i i23 = _mm_cvttpd_epi32(s23);
    const __m128 part = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(s01, _mm_cvtepi32_pd(i01))),
                                      _mm_cvtpd_ps(_mm_sub_pd(s23, _mm_cvtepi32_pd(i23))));
    alignas(16) uint32_t idx[4];  // unsigned: no sign extension before each address
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_and_si128(_mm_unpacklo_epi64(i01, i23), mask));
    __m128 a0, a1, b0, b1;
    gather(rowA, idx, a0, a1);
    gather(rowB, idx, b0, b1);
    const __m128 va = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), part));
    const __m128 vb = _mm_add_ps(b0, _mm_mul_ps(_mm_sub_ps(b1, b0), part));
    const __m128 sample = _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(vb, va), fp));
    if (raw != nullptr) _mm_storeu_ps(raw + f, sample);
    if constexpr (kAdd) {
      const __m128 value = _mm_mul_ps(level, sample);
      _mm_storeu_ps(sumL + f, _mm_add_ps(_mm_loadu_ps(sumL + f), _mm_mul_ps(value, gainL)));
      _mm_storeu_ps(sumR + f, _mm_add_ps(_mm_loadu_ps(sumR + f), _mm_mul_ps(value, gainR)));
    }
  }
#endif
  for (; f < n; ++f) {
    double p = phase[f];
    if constexpr (kModulated) {
      const double x = p + static_cast<double>(m[f]) * depth;
      const double r = x - static_cast<double>(static_cast<int32_t>(x));
      p = r + (r < 0.0 ? 1.0 : 0.0);
    }
    const double s = p * 2048.0;
    const int32_t si = static_cast<int32_t>(s);
    const float part = static_cast<float>(s - static_cast<double>(si));
    const int32_t i = si & 2047;
    const float va = rowA[i] + (rowA[i + 1] - rowA[i]) * part;
    const float vb = rowB[i] + (rowB[i + 1] - rowB[i]) * part;
    const float sample = va + (vb - va) * framePart;
    if (raw != nullptr) raw[f] = sample;
    if constexpr (kAdd) {
      const float value = g.level * sample;
      sumL[f] += value * g.left;
      sumR[f] += value * g.right;
    }
  }
}

}  // namespace Tindral::voiceKernels
