// One state-variable filter section (two trapezoidal integrators, zero-delay feedback):
// low, band and high outputs at once, stable under fast cutoff changes.
#pragma once

#include <cmath>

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
    const float g = static_cast<float>(std::tan(3.141592653589793 * cutoffHz / sampleRate));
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

}  // namespace Tindral
