// The voice filter over one chunk: two voices at a time in the four lanes of a vector
// (voice a left, voice a right, voice b left, voice b right), each lane doing exactly the
// steps of Svf::tick, so the outputs are those of filtering each channel on its own. The
// filter type is a template argument; the 24 dB low-pass ticks the second section with the
// first's low output.
#pragma once

#include <cstdint>

#include "engine/stage_params.h"
#include "engine/svf.h"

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

template <FilterMode Type>
inline float pick(const SvfOutputs& o) {
  if constexpr (Type == FilterMode::BandPass) return o.band;
  if constexpr (Type == FilterMode::HighPass) return o.high;
  return o.low;
}

// One voice on its own, channel by channel.
template <FilterMode Type>
inline void filterOne(Job& j, int32_t n) {
  for (int32_t f = 0; f < n; ++f) {
    const SvfOutputs l = j.left1->tick(j.inLeft[f], j.first);
    const SvfOutputs r = j.right1->tick(j.inRight[f], j.first);
    if constexpr (Type == FilterMode::LowPass24) {
      j.outLeft[f] = j.left2->tick(l.low, j.second).low;
      j.outRight[f] = j.right2->tick(r.low, j.second).low;
    } else {
      j.outLeft[f] = pick<Type>(l);
      j.outRight[f] = pick<Type>(r);
    }
  }
}

// Four consecutive floats from p, and back.
inline SvfVector loadLanes(const float* p) {
  SvfVector v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void storeLanes(float* p, SvfVector v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// Rows to columns: after it, r0 holds the first elements of the four rows, and so on.
inline void transpose(SvfVector& r0, SvfVector& r1, SvfVector& r2, SvfVector& r3) {
  const SvfVector t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const SvfVector t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const SvfVector t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const SvfVector t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// Voices a and b together.
template <FilterMode Type>
inline void filterPair(Job& a, Job& b, int32_t n) {
  SvfLanes first = SvfLanes::load(*a.left1, *a.right1, *b.left1, *b.right1);
  SvfLanes second = SvfLanes::load(*a.left2, *a.right2, *b.left2, *b.right2);
  const SvfLaneCoefficients c1 = SvfLaneCoefficients::pairs(a.first, b.first);
  const SvfLaneCoefficients c2 = SvfLaneCoefficients::pairs(a.second, b.second);
  auto step = [&](SvfVector x) {
    SvfVector band, high;
    const SvfVector low = first.tick(x, c1, band, high);
    if constexpr (Type == FilterMode::LowPass24) {
      SvfVector band2, high2;
      return second.tick(low, c2, band2, high2);
    } else if constexpr (Type == FilterMode::BandPass) {
      return band;
    } else if constexpr (Type == FilterMode::HighPass) {
      return high;
    } else {
      return low;
    }
  };
  int32_t f = 0;
  // Four frames at a time: the four channels' inputs are transposed into one vector per
  // frame, and the outputs back.
  for (; f + 4 <= n; f += 4) {
    SvfVector x0 = loadLanes(a.inLeft + f);
    SvfVector x1 = loadLanes(a.inRight + f);
    SvfVector x2 = loadLanes(b.inLeft + f);
    SvfVector x3 = loadLanes(b.inRight + f);
    transpose(x0, x1, x2, x3);
    SvfVector y0 = step(x0);
    SvfVector y1 = step(x1);
    SvfVector y2 = step(x2);
    SvfVector y3 = step(x3);
    transpose(y0, y1, y2, y3);
    storeLanes(a.outLeft + f, y0);
    storeLanes(a.outRight + f, y1);
    storeLanes(b.outLeft + f, y2);
    storeLanes(b.outRight + f, y3);
  }
  for (; f < n; ++f) {
    const SvfVector y = step(SvfVector{a.inLeft[f], a.inRight[f], b.inLeft[f], b.inRight[f]});
    a.outLeft[f] = y[0];
    a.outRight[f] = y[1];
    b.outLeft[f] = y[2];
    b.outRight[f] = y[3];
  }
  first.store(*a.left1, *a.right1, *b.left1, *b.right1);
  // The second section runs only for the 24 dB low-pass; otherwise its state stays put.
  if constexpr (Type == FilterMode::LowPass24) second.store(*a.left2, *a.right2, *b.left2, *b.right2);
}

// Every job, in pairs.
template <FilterMode Type>
inline void filterAll(Job* jobs, int32_t count, int32_t n) {
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) filterPair<Type>(jobs[i], jobs[i + 1], n);
  for (; i < count; ++i) filterOne<Type>(jobs[i], n);
}

}  // namespace Tindral::voiceFilter
