// Heat stage: block-start settings, the crossover split, the four curves with their
// antiderivatives, and the anti-aliased shaper.
#include "engine/heat.h"

#include <cmath>

#include "model/params.h"

namespace Tindral {

namespace {

constexpr double kLn2 = 0.6931471805599453;
constexpr float kButterworthDamping = 1.4142135f;  // sqrt(2): two sections form a Linkwitz-Riley slope
constexpr double kMidpointThreshold = 0.00001;

// ln cosh u without overflow for large |u|.
inline double lnCosh(double u) {
  const double a = std::fabs(u);
  return a + std::log1p(std::exp(-2.0 * a)) - kLn2;
}

// Tube drives negative half-waves 35 % less.
inline double tubeSlope(double drive, double x) { return x > 0.0 ? drive : 0.65 * drive; }

// f: the curve itself. curve is already 0..3 here.
inline double curveValue(int32_t curve, double d, double x) {
  switch (curve) {
    case 1: {
      const double a = tubeSlope(d, x);
      return 0.92 * std::tanh(a * x);
    }
    case 2: {
      const double y = 0.55 * d * x;
      return y < -1.0 ? -1.0 : (y > 1.0 ? 1.0 : y);
    }
    case 3:
      return std::sin(0.9 * d * x);
    default:
      return std::tanh(d * x);
  }
}

// F: the antiderivative of curveValue.
inline double curveIntegral(int32_t curve, double d, double x) {
  switch (curve) {
    case 1: {
      const double a = tubeSlope(d, x);
      return 0.92 * lnCosh(a * x) / a;
    }
    case 2: {
      const double c = 0.55 * d;
      return std::fabs(c * x) <= 1.0 ? 0.5 * c * (x * x) : std::fabs(x) - 0.5 / c;
    }
    case 3: {
      const double c = 0.9 * d;
      return -std::cos(c * x) / c;
    }
    default:
      return lnCosh(d * x) / d;
  }
}

// One step of the first-order antiderivative shaper: the mean of the curve over the step
// from the previous input to this one, or the curve at the midpoint when the step is too
// small for the difference quotient to be accurate.
inline double shape(int32_t curve, double d, double x, double& x1, double& f1) {
  const double f = curveIntegral(curve, d, x);
  const double dx = x - x1;
  const double y = std::fabs(dx) > kMidpointThreshold ? (f - f1) / dx : curveValue(curve, d, (x + x1) / 2.0);
  x1 = x;
  f1 = f;
  return y;
}

// Holds v in lo..hi; a value that is not a number goes to lo.
inline double hold(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }

inline int32_t curveIndex(double v) { return v >= 3.0 ? 3 : (v >= 1.0 ? static_cast<int32_t>(v) : 0); }

SvfCoefficients splitCoefficients(double hz, double sampleRate) {
  const float g = static_cast<float>(std::tan(hz * 3.14159265358979 * (1.0 / sampleRate)));
  return SvfCoefficients::fromG(g, kButterworthDamping);
}

}  // namespace

double heatCurve(int32_t curve, double drive, double x) {
  return curveValue(curve >= 1 && curve <= 3 ? curve : 0, drive, x);
}

double heatAntiderivative(int32_t curve, double drive, double x) {
  return curveIntegral(curve >= 1 && curve <= 3 ? curve : 0, drive, x);
}

void Heat::clear() {
  channels_ = {};
  shaperValid_ = false;  // the next block start sets each antiderivative to F(0)
}

void Heat::process(float* left, float* right, int32_t frames, const double* params, double sampleRate) {
  const float mix = static_cast<float>(params[ParamId::HeatMix]);
  if (!(mix >= 0.001)) {  // also catches a value that is not a number
    active_ = false;
    return;
  }
  if (!active_) {
    clear();
    active_ = true;
  }

  Settings s;
  s.mix = mix;
  const double nyquistGuard = 0.45 * sampleRate;
  const double lowMid = params[ParamId::HeatSplitLowMid];
  const double midHigh = params[ParamId::HeatSplitMidHigh];
  const double f1 = hold(lowMid, 20.0, nyquistGuard);
  const double f2 = hold(1.5 * lowMid > midHigh ? 1.5 * lowMid : midHigh, 20.0, nyquistGuard);
  s.split1 = splitCoefficients(f1, sampleRate);
  s.split2 = splitCoefficients(f2, sampleRate);

  for (int32_t b = 0; b < kBands; ++b) {
    const int32_t base = ParamId::HeatLowCurve + 3 * b;
    s.curve[b] = curveIndex(params[base]);
    s.drive[b] = hold(params[base + 1], 1.0, 24.0);
    s.gain[b] = static_cast<float>(params[base + 2] / (std::log10(s.drive[b] + 1.0) + 0.6));
    // The stored antiderivative must belong to the curve and drive now in use, or the next
    // difference quotient divides their mismatch by one small step: a full-scale click.
    if (!shaperValid_ || s.curve[b] != shaperCurve_[b] || s.drive[b] != shaperDrive_[b]) {
      for (Channel& ch : channels_) ch.f1[b] = curveIntegral(s.curve[b], s.drive[b], ch.x1[b]);
      shaperCurve_[b] = s.curve[b];
      shaperDrive_[b] = s.drive[b];
    }
  }
  shaperValid_ = true;

  processChannel(left, frames, channels_[0], s);
  processChannel(right, frames, channels_[1], s);
}

void Heat::processChannel(float* samples, int32_t frames, Channel& channel, const Settings& s) {
  Channel ch = channel;  // state in locals for the loop
  const SvfCoefficients c1 = s.split1;
  const SvfCoefficients c2 = s.split2;
  const float mix = s.mix;
  const float dry = 1.0f - mix;
  for (int32_t n = 0; n < frames; ++n) {
    const float x = samples[n];
    const float low = ch.low2.tick(ch.low1.tick(x, c1).low, c1).low;
    const float rest = ch.rest2.tick(ch.rest1.tick(x, c1).high, c1).high;
    const float mid = ch.mid2.tick(ch.mid1.tick(rest, c2).low, c2).low;
    const float high = ch.high2.tick(ch.high1.tick(rest, c2).high, c2).high;
    const float bands[kBands] = {low, mid, high};
    float sum = 0.0f;
    for (int32_t b = 0; b < kBands; ++b) {
      const double y = shape(s.curve[b], s.drive[b], static_cast<double>(bands[b]), ch.x1[b], ch.f1[b]);
      sum += static_cast<float>(y) * s.gain[b];
    }
    samples[n] = sum * 0.9f * mix + dry * x;
  }
  channel = ch;
}

}  // namespace Tindral
