// AVX2 builds of the copy loops (see voice_kernels_avx2.h). This file alone is compiled
// with -mavx2, and only reached after the processor was found to have it. It therefore
// calls no inline function of another header (the linker could keep this file's AVX2 copy
// of it for the whole program) and nothing is initialised here at load time.
#include "engine/voice_kernels_avx2.h"

#include <immintrin.h>

#include "engine/fast_exp.h"      // only its constants are used here
#include "engine/fast_log1p.h"    // likewise
#include "engine/fast_sin.h"      // likewise
#include "engine/fast_tanh.h"     // likewise
#include "engine/voice_filter.h"  // likewise: its Job record only

namespace Tindral::voiceKernels::avx2 {
namespace {

// x - trunc(x), moved up by 1 when negative, truncating through int32 as the baseline
// kernel does (so that even the sign of a zero result agrees).
[[gnu::always_inline]] inline __m256d fraction(__m256d x) {
  const __m256d r = _mm256_sub_pd(x, _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(x)));
  return _mm256_add_pd(r,
                       _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_set1_pd(1.0)));
}

// Two neighbouring samples row[i], row[i + 1] for indices a and b, in one vector.
[[gnu::always_inline]] inline __m128 samplePairs(const float* row, uint32_t a, uint32_t b) {
  const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(row + a));
  return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(row + b));
}

// Samples i and i + 1 of a row for eight indices: lo = row[idx[0..7]], hi = row[idx[0..7] + 1].
// Plain loads: hardware gathers measured slower here.
[[gnu::always_inline]] inline void gather(const float* row, const uint32_t* idx, __m256& lo, __m256& hi) {
  const __m256 r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(samplePairs(row, idx[0], idx[1])),
                                         samplePairs(row, idx[4], idx[5]), 1);
  const __m256 r1 = _mm256_insertf128_ps(_mm256_castps128_ps256(samplePairs(row, idx[2], idx[3])),
                                         samplePairs(row, idx[6], idx[7]), 1);
  lo = _mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0));
  hi = _mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1));
}

// One copy's samples for eight frames: read phases (with the modulation offsets when
// kModulated), index arithmetic and the bilinear read, each lane doing the baseline
// kernel's steps for its frame.
template <bool kModulated>
[[gnu::always_inline]] inline __m256 readEight(const double* phase, __m256d offset0, __m256d offset1,
                                               const float* rowA, const float* rowB, __m256 fp) {
  const __m256d k2048 = _mm256_set1_pd(2048.0);
  __m256d p0 = _mm256_loadu_pd(phase);
  __m256d p1 = _mm256_loadu_pd(phase + 4);
  if constexpr (kModulated) {
    p0 = fraction(_mm256_add_pd(p0, offset0));
    p1 = fraction(_mm256_add_pd(p1, offset1));
  }
  const __m256d s0 = _mm256_mul_pd(p0, k2048);
  const __m256d s1 = _mm256_mul_pd(p1, k2048);
  const __m128i i0 = _mm256_cvttpd_epi32(s0);
  const __m128i i1 = _mm256_cvttpd_epi32(s1);
  const __m128 part0 = _mm256_cvtpd_ps(_mm256_sub_pd(s0, _mm256_cvtepi32_pd(i0)));
  const __m128 part1 = _mm256_cvtpd_ps(_mm256_sub_pd(s1, _mm256_cvtepi32_pd(i1)));
  const __m256 part = _mm256_insertf128_ps(_mm256_castps128_ps256(part0), part1, 1);
  // Unsigned, so that no sign extension precedes each address.
  alignas(32) uint32_t idx[8];
  _mm256_store_si256(
      reinterpret_cast<__m256i*>(idx),
      _mm256_and_si256(_mm256_inserti128_si256(_mm256_castsi128_si256(i0), i1, 1), _mm256_set1_epi32(2047)));
  __m256 a0, a1, b0, b1;
  gather(rowA, idx, a0, a1);
  gather(rowB, idx, b0, b1);
  const __m256 va = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), part));
  const __m256 vb = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), part));
  return _mm256_add_ps(va, _mm256_mul_ps(_mm256_sub_ps(vb, va), fp));
}

// The phase offsets of frames f .. f + 7 of the modulation.
[[gnu::always_inline]] inline void modulationOffsets(const float* m, __m256d depth, __m256d& offset0,
                                                     __m256d& offset1) {
  const __m256 mm = _mm256_loadu_ps(m);
  offset0 = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(mm)), depth);
  offset1 = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(mm, 1)), depth);
}

}  // namespace

// Sixteen frames at a time (a whole chunk), then eight. The copies are the inner loop, so
// the sums stay in registers and the modulation is formed once for all of them; each frame
// still adds copy 0 first, then copy 1, ...
template <bool kModulated, bool kAdd>
int32_t readCopies(const CopyRun& run, const float* m, double depth, float* sumL, float* sumR, float* raw,
                   int32_t n) {
  const __m256d dep = _mm256_set1_pd(depth);
  const __m256 fp = _mm256_set1_ps(run.framePart);
  const __m256 level = _mm256_set1_ps(run.level);
  // The run's arrays through locals: the vector stores below may alias anything, which
  // would otherwise make every copy reload them through `run`.
  const float* const* const rowsA = run.rowA;
  const float* const* const rowsB = run.rowB;
  const double(*const phases)[kMaxFrames] = run.phase;
  const float* const gainsLeft = run.gainLeft;
  const float* const gainsRight = run.gainRight;
  const int32_t count = run.count;
  const bool keepRaw = raw != nullptr;
  int32_t f = 0;
  for (; f + 16 <= n; f += 16) {
    __m256d o0 = _mm256_setzero_pd(), o1 = o0, o2 = o0, o3 = o0;
    if constexpr (kModulated) {
      modulationOffsets(m + f, dep, o0, o1);
      modulationOffsets(m + f + 8, dep, o2, o3);
    }
    __m256 accL0 = _mm256_loadu_ps(sumL + f), accL1 = _mm256_loadu_ps(sumL + f + 8);
    __m256 accR0 = _mm256_loadu_ps(sumR + f), accR1 = _mm256_loadu_ps(sumR + f + 8);
    for (int32_t c = 0; c < count; ++c) {
      const double* phase = phases[c] + f;
      const __m256 sample0 = readEight<kModulated>(phase, o0, o1, rowsA[c], rowsB[c], fp);
      const __m256 sample1 = readEight<kModulated>(phase + 8, o2, o3, rowsA[c], rowsB[c], fp);
      if (c == 0 && keepRaw) {
        _mm256_storeu_ps(raw + f, sample0);
        _mm256_storeu_ps(raw + f + 8, sample1);
      }
      if constexpr (kAdd) {
        const __m256 gainL = _mm256_broadcast_ss(gainsLeft + c);
        const __m256 gainR = _mm256_broadcast_ss(gainsRight + c);
        const __m256 value0 = _mm256_mul_ps(level, sample0);
        const __m256 value1 = _mm256_mul_ps(level, sample1);
        accL0 = _mm256_add_ps(accL0, _mm256_mul_ps(value0, gainL));
        accR0 = _mm256_add_ps(accR0, _mm256_mul_ps(value0, gainR));
        accL1 = _mm256_add_ps(accL1, _mm256_mul_ps(value1, gainL));
        accR1 = _mm256_add_ps(accR1, _mm256_mul_ps(value1, gainR));
      }
    }
    _mm256_storeu_ps(sumL + f, accL0);
    _mm256_storeu_ps(sumL + f + 8, accL1);
    _mm256_storeu_ps(sumR + f, accR0);
    _mm256_storeu_ps(sumR + f + 8, accR1);
  }
  for (; f + 8 <= n; f += 8) {
    __m256d o0 = _mm256_setzero_pd(), o1 = o0;
    if constexpr (kModulated) modulationOffsets(m + f, dep, o0, o1);
    __m256 accL = _mm256_loadu_ps(sumL + f);
    __m256 accR = _mm256_loadu_ps(sumR + f);
    for (int32_t c = 0; c < count; ++c) {
      const __m256 sample = readEight<kModulated>(phases[c] + f, o0, o1, rowsA[c], rowsB[c], fp);
      if (c == 0 && keepRaw) _mm256_storeu_ps(raw + f, sample);
      if constexpr (kAdd) {
        const __m256 value = _mm256_mul_ps(level, sample);
        accL = _mm256_add_ps(accL, _mm256_mul_ps(value, _mm256_broadcast_ss(gainsLeft + c)));
        accR = _mm256_add_ps(accR, _mm256_mul_ps(value, _mm256_broadcast_ss(gainsRight + c)));
      }
    }
    _mm256_storeu_ps(sumL + f, accL);
    _mm256_storeu_ps(sumR + f, accR);
  }
  return f;
}

template int32_t readCopies<false, false>(const CopyRun&, const float*, double, float*, float*, float*,
                                          int32_t);
template int32_t readCopies<false, true>(const CopyRun&, const float*, double, float*, float*, float*,
                                         int32_t);
template int32_t readCopies<true, true>(const CopyRun&, const float*, double, float*, float*, float*,
                                        int32_t);

namespace {

// advanceCopies for kGroups vectors of four copies, side by side (a fixed count keeps the
// vectors in registers). The step keeps both candidates (next and next - 1) and picks one:
// the baseline's "minus 1, or minus 0" with a shorter chain from one frame to the next.
// Four frames are collected and turned from copy lanes into frame lanes before they are
// stored.
template <int32_t kGroups>
void advanceGroups(double* phases, const double* increments, double (*out)[kMaxFrames], int32_t n) {
  const __m256d one = _mm256_set1_pd(1.0);
  __m256d p[kGroups], d[kGroups];
  for (int32_t j = 0; j < kGroups; ++j) {
    p[j] = _mm256_loadu_pd(phases + 4 * j);
    d[j] = _mm256_loadu_pd(increments + 4 * j);
  }
  auto step = [&](int32_t j) {
    const __m256d now = p[j];
    const __m256d next = _mm256_add_pd(now, d[j]);
    p[j] = _mm256_blendv_pd(next, _mm256_sub_pd(next, one), _mm256_cmp_pd(next, one, _CMP_GE_OQ));
    return now;
  };
  int32_t f = 0;
  for (; f + 4 <= n; f += 4) {
    __m256d r[kGroups][4];
    for (int32_t k = 0; k < 4; ++k) {
      for (int32_t j = 0; j < kGroups; ++j) r[j][k] = step(j);
    }
    for (int32_t j = 0; j < kGroups; ++j) {
      const __m256d t0 = _mm256_unpacklo_pd(r[j][0], r[j][1]);
      const __m256d t1 = _mm256_unpackhi_pd(r[j][0], r[j][1]);
      const __m256d t2 = _mm256_unpacklo_pd(r[j][2], r[j][3]);
      const __m256d t3 = _mm256_unpackhi_pd(r[j][2], r[j][3]);
      _mm256_storeu_pd(out[4 * j + 0] + f, _mm256_permute2f128_pd(t0, t2, 0x20));
      _mm256_storeu_pd(out[4 * j + 1] + f, _mm256_permute2f128_pd(t1, t3, 0x20));
      _mm256_storeu_pd(out[4 * j + 2] + f, _mm256_permute2f128_pd(t0, t2, 0x31));
      _mm256_storeu_pd(out[4 * j + 3] + f, _mm256_permute2f128_pd(t1, t3, 0x31));
    }
  }
  for (; f < n; ++f) {
    for (int32_t j = 0; j < kGroups; ++j) {
      alignas(32) double lanes[4];
      _mm256_store_pd(lanes, step(j));
      for (int32_t c = 0; c < 4; ++c) out[4 * j + c][f] = lanes[c];
    }
  }
  for (int32_t j = 0; j < kGroups; ++j) _mm256_storeu_pd(phases + 4 * j, p[j]);
}

}  // namespace

int32_t advanceCopies(double* phases, const double* increments, int32_t count, double (*out)[kMaxFrames],
                      int32_t n) {
  static_assert(kMaxCopies == 8);
  if (count >= 8) {
    advanceGroups<2>(phases, increments, out, n);
    return 8;
  }
  if (count >= 4) {
    advanceGroups<1>(phases, increments, out, n);
    return 4;
  }
  return 0;
}

// fastTanh4's steps in eight lanes.
int32_t tanhInPlace(float* x, int32_t n) {
  using namespace fastTanhDetail;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 v = _mm256_loadu_ps(x + i);
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 a = _mm256_andnot_ps(signBit, v);
    const __m256 z = _mm256_mul_ps(a, a);
    __m256 p = _mm256_set1_ps(kP5);
    p = _mm256_add_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(kP4));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(kP3));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(kP2));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(kP1));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(kP0));
    const __m256 small = _mm256_add_ps(a, _mm256_mul_ps(_mm256_mul_ps(a, z), p));

    // minps returns its second operand for NaN, as the baseline's does.
    const __m256 y = _mm256_min_ps(_mm256_add_ps(a, a), _mm256_set1_ps(kMaxTwoA));
    const __m256i k =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(y, _mm256_set1_ps(kLog2e)), _mm256_set1_ps(0.5f)));
    const __m256 kf = _mm256_cvtepi32_ps(k);
    const __m256 r = _mm256_sub_ps(_mm256_sub_ps(y, _mm256_mul_ps(kf, _mm256_set1_ps(kLn2High))),
                                   _mm256_mul_ps(kf, _mm256_set1_ps(kLn2Low)));
    __m256 e = _mm256_set1_ps(1.0f / 5040.0f);
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(1.0f / 720.0f));
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(1.0f / 120.0f));
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(1.0f / 24.0f));
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(1.0f / 6.0f));
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(0.5f));
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(1.0f));
    e = _mm256_add_ps(_mm256_mul_ps(e, r), _mm256_set1_ps(1.0f));
    const __m256 scale =
        _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(k, _mm256_set1_epi32(127)), 23));
    e = _mm256_mul_ps(e, scale);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 large = _mm256_sub_ps(one, _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_add_ps(e, one)));

    const __m256 useSmall = _mm256_cmp_ps(a, _mm256_set1_ps(kSplit), _CMP_LT_OS);
    const __m256 t = _mm256_or_ps(_mm256_and_ps(useSmall, small), _mm256_andnot_ps(useSmall, large));
    _mm256_storeu_ps(x + i, _mm256_or_ps(t, _mm256_and_ps(signBit, v)));
  }
  return i;
}

// fastSinOfPhases' steps in four lanes.
int32_t log1pOfExp(double* y, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    // fastExpNonPositive's steps.
    const __m256d v = _mm256_max_pd(_mm256_loadu_pd(y + i), _mm256_set1_pd(fastExpDetail::kLowest));
    const __m128i k = _mm256_cvttpd_epi32(
        _mm256_sub_pd(_mm256_mul_pd(v, _mm256_set1_pd(fastExpDetail::kLog2e)), _mm256_set1_pd(0.5)));
    const __m256d kd = _mm256_cvtepi32_pd(k);
    const __m256d r =
        _mm256_sub_pd(_mm256_sub_pd(v, _mm256_mul_pd(kd, _mm256_set1_pd(fastExpDetail::kLn2Hi))),
                      _mm256_mul_pd(kd, _mm256_set1_pd(fastExpDetail::kLn2Lo)));
    __m256d p = _mm256_set1_pd(fastExpDetail::kTerms[0]);
    for (int32_t t = 1; t < 14; ++t)
      p = _mm256_add_pd(_mm256_mul_pd(p, r), _mm256_set1_pd(fastExpDetail::kTerms[t]));
    const __m256i biased = _mm256_cvtepu32_epi64(_mm_add_epi32(k, _mm_set1_epi32(1023)));
    const __m256d e = _mm256_mul_pd(p, _mm256_castsi256_pd(_mm256_slli_epi64(biased, 52)));
    // fastLog1pUnit's steps.
    const __m256d s = _mm256_div_pd(e, _mm256_add_pd(_mm256_set1_pd(2.0), e));
    const __m256d z = _mm256_mul_pd(s, s);
    __m256d q = _mm256_set1_pd(fastLog1pDetail::kTerms[0]);
    for (int32_t t = 1; t < 15; ++t)
      q = _mm256_add_pd(_mm256_mul_pd(q, z), _mm256_set1_pd(fastLog1pDetail::kTerms[t]));
    _mm256_storeu_pd(
        y + i, _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), s), _mm256_mul_pd(_mm256_mul_pd(s, z), q)));
  }
  return i;
}

int32_t sinOfPhases(const double* phase, float* out, int32_t n) {
  using namespace fastSinDetail;
  auto step = [](__m256d p, __m256d z, double c) {
    return _mm256_add_pd(_mm256_mul_pd(p, z), _mm256_set1_pd(c));
  };
  int32_t f = 0;
  for (; f + 4 <= n; f += 4) {
    const __m256d x = _mm256_mul_pd(_mm256_set1_pd(kTwoPi), _mm256_loadu_pd(phase + f));
    const __m128i k =
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(kTwoOverPi)), _mm256_set1_pd(0.5)));
    const __m256d kd = _mm256_cvtepi32_pd(k);
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(kd, _mm256_set1_pd(kPio2A))),
                                                  _mm256_mul_pd(kd, _mm256_set1_pd(kPio2B))),
                                    _mm256_mul_pd(kd, _mm256_set1_pd(kPio2C)));
    const __m256d z = _mm256_mul_pd(r, r);
    __m256d s = _mm256_set1_pd(kS8);
    s = step(s, z, kS7);
    s = step(s, z, kS6);
    s = step(s, z, kS5);
    s = step(s, z, kS4);
    s = step(s, z, kS3);
    s = step(s, z, kS2);
    s = step(s, z, kS1);
    const __m256d sinR = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, z), s));
    __m256d c = _mm256_set1_pd(kC8);
    c = step(c, z, kC7);
    c = step(c, z, kC6);
    c = step(c, z, kC5);
    c = step(c, z, kC4);
    c = step(c, z, kC3);
    c = step(c, z, kC2);
    c = step(c, z, kC1);
    const __m256d cosR = _mm256_add_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(z, c));
    // Per lane: odd quadrants take the cosine, quadrants 2 and 3 flip the sign.
    const __m256i k64 = _mm256_cvtepi32_epi64(k);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256d odd = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(k64, one), one));
    const __m256d sign =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(k64, _mm256_set1_epi64x(2)), 62));
    const __m256d v = _mm256_or_pd(_mm256_and_pd(odd, cosR), _mm256_andnot_pd(odd, sinR));
    _mm_storeu_ps(out + f, _mm256_cvtpd_ps(_mm256_xor_pd(v, sign)));
  }
  return f;
}

namespace {

// Eight sections side by side: Svf::tick's arithmetic in the same order in every lane.
struct FilterLanes {
  __m256 ic1, ic2, a1, a2, a3, k;

  [[gnu::always_inline]] __m256 tick(__m256 x, __m256& band, __m256& high) {
    const __m256 u = _mm256_sub_ps(x, ic2);
    const __m256 bp = _mm256_add_ps(_mm256_mul_ps(a1, ic1), _mm256_mul_ps(a2, u));
    const __m256 lp = _mm256_add_ps(_mm256_add_ps(ic2, _mm256_mul_ps(a2, ic1)), _mm256_mul_ps(a3, u));
    const __m256 two = _mm256_set1_ps(2.0f);
    ic1 = _mm256_sub_ps(_mm256_mul_ps(two, bp), ic1);
    ic2 = _mm256_sub_ps(_mm256_mul_ps(two, lp), ic2);
    band = bp;
    high = _mm256_sub_ps(_mm256_sub_ps(x, _mm256_mul_ps(k, bp)), lp);
    return lp;
  }
};

// Lane 2 j + side is voice j's channel (side 0 left, 1 right); `second` picks the 24 dB
// low-pass's second sections and coefficients.
FilterLanes loadLanes(const voiceFilter::Job* jobs, bool second) {
  alignas(32) float ic1[8], ic2[8], a1[8], a2[8], a3[8], k[8];
  for (int32_t j = 0; j < 4; ++j) {
    const voiceFilter::Job& job = jobs[j];
    const Svf* sections[2] = {second ? job.left2 : job.left1, second ? job.right2 : job.right1};
    const SvfCoefficients& c = second ? job.second : job.first;
    for (int32_t side = 0; side < 2; ++side) {
      ic1[2 * j + side] = sections[side]->ic1;
      ic2[2 * j + side] = sections[side]->ic2;
      a1[2 * j + side] = c.a1;
      a2[2 * j + side] = c.a2;
      a3[2 * j + side] = c.a3;
      k[2 * j + side] = c.k;
    }
  }
  return {_mm256_load_ps(ic1), _mm256_load_ps(ic2), _mm256_load_ps(a1),
          _mm256_load_ps(a2),  _mm256_load_ps(a3),  _mm256_load_ps(k)};
}

void storeLanes(const FilterLanes& lanes, voiceFilter::Job* jobs, bool second) {
  alignas(32) float ic1[8], ic2[8];
  _mm256_store_ps(ic1, lanes.ic1);
  _mm256_store_ps(ic2, lanes.ic2);
  for (int32_t j = 0; j < 4; ++j) {
    Svf* sections[2] = {second ? jobs[j].left2 : jobs[j].left1, second ? jobs[j].right2 : jobs[j].right1};
    for (int32_t side = 0; side < 2; ++side) {
      sections[side]->ic1 = ic1[2 * j + side];
      sections[side]->ic2 = ic2[2 * j + side];
    }
  }
}

// Rows to columns of an 8 x 8 block of floats.
[[gnu::always_inline]] inline void transpose8(__m256* r) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
  const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
  const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
  const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
  r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
  r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
  r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
  r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
  r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
  r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
  r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
  r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// Four voices' filters over n frames (a multiple of 8), eight frames at a time.
template <FilterMode kMode>
void filterQuad(voiceFilter::Job* jobs, int32_t n) {
  FilterLanes first = loadLanes(jobs, false);
  FilterLanes second = loadLanes(jobs, true);
  for (int32_t f = 0; f < n; f += 8) {
    __m256 x[8];
    for (int32_t j = 0; j < 4; ++j) {
      x[2 * j] = _mm256_loadu_ps(jobs[j].inLeft + f);
      x[2 * j + 1] = _mm256_loadu_ps(jobs[j].inRight + f);
    }
    transpose8(x);  // x[i] now holds frame f + i of every channel
    for (int32_t i = 0; i < 8; ++i) {
      __m256 band, high;
      const __m256 low = first.tick(x[i], band, high);
      if constexpr (kMode == FilterMode::LowPass24) {
        __m256 band2, high2;
        x[i] = second.tick(low, band2, high2);
      } else if constexpr (kMode == FilterMode::BandPass) {
        x[i] = band;
      } else if constexpr (kMode == FilterMode::HighPass) {
        x[i] = high;
      } else {
        x[i] = low;
      }
    }
    transpose8(x);
    for (int32_t j = 0; j < 4; ++j) {
      _mm256_storeu_ps(jobs[j].outLeft + f, x[2 * j]);
      _mm256_storeu_ps(jobs[j].outRight + f, x[2 * j + 1]);
    }
  }
  storeLanes(first, jobs, false);
  // The second sections run only for the 24 dB low-pass; otherwise their state stays put.
  if constexpr (kMode == FilterMode::LowPass24) storeLanes(second, jobs, true);
}

}  // namespace

int32_t filterJobs(FilterMode mode, voiceFilter::Job* jobs, int32_t count, int32_t n) {
  if (n % 8 != 0) return 0;
  int32_t done = 0;
  for (; done + 4 <= count; done += 4) {
    switch (mode) {
      case FilterMode::LowPass24:
        filterQuad<FilterMode::LowPass24>(jobs + done, n);
        break;
      case FilterMode::BandPass:
        filterQuad<FilterMode::BandPass>(jobs + done, n);
        break;
      case FilterMode::HighPass:
        filterQuad<FilterMode::HighPass>(jobs + done, n);
        break;
      case FilterMode::LowPass12:
        filterQuad<FilterMode::LowPass12>(jobs + done, n);
        break;
    }
  }
  return done;
}

}  // namespace Tindral::voiceKernels::avx2
