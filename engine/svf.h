// One state-variable filter section (two trapezoidal integrators, zero-delay feedback):
// low, band and high outputs at once, stable under fast cutoff changes.
#pragma once

#include <cmath>

#include "engine/math_constants.h"

namespace Tindral {

// Coefficients shared by every section tuned alike; computed per chunk or block, never per frame.
struct SvfCoefficients {
  float g = 0.0f;
  float k = 2.0f;  // damping
  float a1 = 0.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;

  // From g (already the tangent) and the damping k.
  static SvfCoefficients fromG(float g, float k) {
    SvfCoefficients c;
    c.g = g;
    c.k = k;
    c.a1 = 1.0f / ((g + k) * g + 1.0f);
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
  }

  // The voice's form: g = tan(pi * fc / sr); fc is already held in range by the caller.
  static SvfCoefficients fromCutoff(double cutoffHz, double sampleRate, float k) {
    const float g = static_cast<float>(std::tan(kPi * cutoffHz / sampleRate));
    return fromG(g, k);
  }
};

struct SvfOutputs {
  float low;
  float band;
  float high;
};

// A section's state: the two integrator memories.
struct Svf {
  float ic1 = 0.0f;
  float ic2 = 0.0f;

  void clear() { ic1 = ic2 = 0.0f; }

  SvfOutputs tick(float x, const SvfCoefficients& c) {
    const float u = x - ic2;
    const float bp = c.a1 * ic1 + c.a2 * u;
    const float lp = ic2 + c.a2 * ic1 + c.a3 * u;
    ic1 = 2.0f * bp - ic1;
    ic2 = 2.0f * lp - ic2;
    return {lp, bp, x - c.k * bp - lp};
  }
};

// Four sections side by side, one per vector lane (GCC's portable vectors; SSE on x86-64):
// the voice filter's two voices of two channels, or Heat's crossover stages of both
// channels. Each lane does the arithmetic of Svf::tick in the same order, so every lane's
// result is bit-identical to a scalar tick of its section.
typedef float SvfVector __attribute__((vector_size(16)));

struct SvfLaneCoefficients {
  SvfVector a1, a2, a3, k;

  // Lanes 0 and 1 tuned as c01, lanes 2 and 3 as c23.
  static SvfLaneCoefficients pairs(const SvfCoefficients& c01, const SvfCoefficients& c23) {
    return {SvfVector{c01.a1, c01.a1, c23.a1, c23.a1}, SvfVector{c01.a2, c01.a2, c23.a2, c23.a2},
            SvfVector{c01.a3, c01.a3, c23.a3, c23.a3}, SvfVector{c01.k, c01.k, c23.k, c23.k}};
  }
  static SvfLaneCoefficients all(const SvfCoefficients& c) { return pairs(c, c); }
};

struct SvfLanes {
  SvfVector ic1, ic2;

  static SvfLanes load(const Svf& s0, const Svf& s1, const Svf& s2, const Svf& s3) {
    return {SvfVector{s0.ic1, s1.ic1, s2.ic1, s3.ic1}, SvfVector{s0.ic2, s1.ic2, s2.ic2, s3.ic2}};
  }

  void store(Svf& s0, Svf& s1, Svf& s2, Svf& s3) const {
    s0 = {ic1[0], ic2[0]};
    s1 = {ic1[1], ic2[1]};
    s2 = {ic1[2], ic2[2]};
    s3 = {ic1[3], ic2[3]};
  }

  // Svf::tick lane by lane; returns low, sets band and high.
  SvfVector tick(SvfVector x, const SvfLaneCoefficients& c, SvfVector& band, SvfVector& high) {
    const SvfVector u = x - ic2;
    const SvfVector bp = c.a1 * ic1 + c.a2 * u;
    const SvfVector lp = ic2 + c.a2 * ic1 + c.a3 * u;
    ic1 = 2.0f * bp - ic1;
    ic2 = 2.0f * lp - ic2;
    band = bp;
    high = x - c.k * bp - lp;
    return lp;
  }
};

}  // namespace Tindral
